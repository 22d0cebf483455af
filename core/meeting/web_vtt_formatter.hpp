#pragma once

#include <string>
#include <vector>

#include "core/meeting/transcript_cue.hpp"

namespace quendra {

// The transcript as a WebVTT document with a voice span naming each cue's speaker: the .vtt
// file the Adviser saves and the transcript the upload sends. Also home of the one format
// of durations and clocks the meeting interface shows. Stateless; safe on any thread.
struct WebVTTFormatter {
    WebVTTFormatter() = delete;

    // Drops cues without text, orders the rest by start (then end), and merges runs of one
    // speaker whose gaps are at most `mergeGapSeconds` while the joined text stays within
    // 320 user-perceived characters. Cue text can never break the file's structure.
    static std::string render(const std::vector<TranscriptCue>& cues, double mergeGapSeconds);
    // WebVTT cue time, "00:01:05.250"; hours take as many digits as they need.
    static std::string formatTimestamp(double seconds);
    // "01:05" below an hour, "1:02:03" from an hour on.
    static std::string formatDurationShort(double seconds);
};

}  // namespace quendra
