#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// The word count the drawer shows while a meeting runs: committed cues and the partial
// texts still being heard. Cheap enough for every transcript change, so only the space
// character separates words; the finished record counts by all white space instead.
struct LiveWordCount {
    LiveWordCount() = delete;

    static std::size_t count(const std::vector<TranscriptCue>& cues,
                             const std::map<MeetingSpeaker, std::string>& partialTextBySpeaker);
    // Runs of characters other than ' '.
    static std::size_t countInText(std::string_view text);
};

}  // namespace quendra
