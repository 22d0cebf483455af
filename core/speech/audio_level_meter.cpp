/*
 * Limits how often each speaker's meter is updated and computes the level. The time check comes
 * first, so a buffer that arrives too early costs no pass over its samples.
 */
#include "core/speech/audio_level_meter.hpp"

#include <algorithm>
#include <cmath>

namespace quendra {

std::optional<float> AudioLevelMeter::emitLevelIfDue(MeetingSpeaker speaker,
                                                     const PcmAudioBuffer& buffer, double at) {
    double& last = lastEmit_[static_cast<std::size_t>(speaker)];
    if (at - last < minimumInterval) return std::nullopt;
    last = at;
    return computeNormalizedRMS(buffer);
}

float AudioLevelMeter::computeNormalizedRMS(const PcmAudioBuffer& buffer) {
    const std::size_t frames = buffer.frameCount();
    if (frames == 0) return 0;
    // Rounds down: 1000 frames give a stride of 3 and 334 reads, while 511 frames give 1 and are
    // all read.
    const std::size_t stride = frames < 256 ? 1 : frames / 256;
    double sumOfSquares = 0;
    std::size_t count = 0;
    for (std::size_t frame = 0; frame < frames; frame += stride) {
        const double sample = buffer.samples[frame * buffer.channelCount];
        sumOfSquares += sample * sample;
        ++count;
    }
    const double level = 5 * std::sqrt(sumOfSquares / static_cast<double>(count));
    // Checked before clamping, because `std::clamp` does not replace NaN with a bound.
    if (std::isnan(level)) return 0;
    return static_cast<float>(std::clamp(level, 0.0, 1.0));
}

}  // namespace quendra
