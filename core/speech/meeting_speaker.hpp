#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quendra {

// The two voices of a meeting: the microphone is the Adviser, the call's audio the Client.
enum class MeetingSpeaker { adviser, client };

namespace meeting_speaker {

// Every walk over the speakers (flushing partial text) goes in this order.
inline constexpr std::array allCases{MeetingSpeaker::adviser, MeetingSpeaker::client};

// Exactly "Adviser" or "Client", case-sensitive.
std::optional<MeetingSpeaker> fromRawValue(std::string_view raw);
// Also the label shown to the Adviser and written into every export.
std::string_view rawValue(MeetingSpeaker speaker);

}  // namespace meeting_speaker
}  // namespace quendra
