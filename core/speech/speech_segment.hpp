#pragma once

#include <optional>
#include <string>

namespace quendra {

// Where a committed utterance lies on the meeting clock. An utterance is taken to begin at
// its channel's segment start and to end when it is committed, and lasts at least half a
// second, so a commit whose clock reads earlier than the segment start still gives a cue.
struct SpeechSegment {
    double start = 0;
    double end = 0;

    // `now` is the meeting clock at the commit; without a clock the segment start stands in.
    static SpeechSegment committedAt(std::optional<double> now, double segmentStart);

    friend bool operator==(const SpeechSegment&, const SpeechSegment&) = default;
};

// One utterance ready for the engine's final-segment callback.
struct SpeechCommit {
    std::string text;
    SpeechSegment segment;

    friend bool operator==(const SpeechCommit&, const SpeechCommit&) = default;
};

}  // namespace quendra
