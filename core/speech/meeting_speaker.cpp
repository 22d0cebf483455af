/*
 * Maps speakers to raw text and back; `fromRawValue` compares against `rawValue`, so both names
 * are spelled only once.
 */
#include "core/speech/meeting_speaker.hpp"

namespace quendra::meeting_speaker {

std::optional<MeetingSpeaker> fromRawValue(std::string_view raw) {
    for (MeetingSpeaker speaker : allCases) {
        if (rawValue(speaker) == raw) return speaker;
    }
    return std::nullopt;
}

std::string_view rawValue(MeetingSpeaker speaker) {
    return speaker == MeetingSpeaker::adviser ? "Adviser" : "Client";
}

}  // namespace quendra::meeting_speaker
