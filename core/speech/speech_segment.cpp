/*
 * Turns a commit time and a segment start into a span of at least half a second.
 */
#include "core/speech/speech_segment.hpp"

#include <algorithm>

namespace quendra {

SpeechSegment SpeechSegment::committedAt(std::optional<double> now, double segmentStart) {
    const double clock = now.value_or(segmentStart);
    // A clock of 3 with a segment start of 5 gives 3 to 3.5.
    const double start = std::min(clock, segmentStart);
    return {start, std::max(clock, start + 0.5)};
}

}  // namespace quendra
