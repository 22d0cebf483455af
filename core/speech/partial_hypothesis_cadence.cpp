#include "core/speech/partial_hypothesis_cadence.hpp"

namespace quendra {

void PartialHypothesisCadence::restart() {
    lastAskedAt_.reset();
}

bool PartialHypothesisCadence::isDue(double at) const {
    // A hair of slack, so that audio arriving in equal blocks is asked at every
    // interval's end rather than one block after it.
    return !lastAskedAt_ || at - *lastAskedAt_ >= interval_ - 1e-9;
}

void PartialHypothesisCadence::asked(double at, bool hadWords) {
    if (hadWords || lastAskedAt_) lastAskedAt_ = at;
}

}  // namespace quendra
