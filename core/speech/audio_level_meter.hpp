#pragma once

#include <array>
#include <optional>

#include "core/speech/meeting_speaker.hpp"
#include "core/speech/pcm_audio_buffer.hpp"

namespace quendra {

// The loudness shown on the meters, at most one level per speaker every 0.08 seconds.
// Each speaker's last time is touched only by that speaker's capture thread, so the two
// sources may meter at once.
class AudioLevelMeter {
  public:
    static constexpr double minimumInterval = 0.08;

    // The level to show for this buffer, or nothing when the speaker's last level is
    // younger than the interval. `at` is in seconds on a clock that does not go back.
    std::optional<float> emitLevelIfDue(MeetingSpeaker speaker, const PcmAudioBuffer& buffer,
                                        double at);

    // 0…1: five times the root mean square of the first channel, read at no more than 511
    // evenly spaced frames (every n / 256-th of n >= 256 frames); NaN reads as silence.
    static float computeNormalizedRMS(const PcmAudioBuffer& buffer);

  private:
    std::array<double, 2> lastEmit_{0, 0};
};

}  // namespace quendra
