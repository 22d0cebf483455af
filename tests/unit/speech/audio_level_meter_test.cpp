#include "core/speech/audio_level_meter.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace quendra {
namespace {

PcmAudioBuffer mono(std::vector<float> samples) {
    return {std::move(samples), 1, 48000};
}

PcmAudioBuffer constant(std::size_t frames, float value) {
    return mono(std::vector<float>(frames, value));
}

TEST(AudioLevelMeterTest, LevelIsFiveTimesTheRootMeanSquareClampedToOne) {
    std::vector<float> square(960);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 == 0 ? 1.0f : -1.0f;
    const std::pair<PcmAudioBuffer, float> cases[] = {
        {mono({}), 0.0f},
        {constant(480, 0.0f), 0.0f},
        {mono(square), 1.0f},
        {constant(100, 0.1f), 0.5f},
        {constant(100, -0.1f), 0.5f},
        {constant(4096, 0.02f), 0.1f},
        {constant(10, 0.5f), 1.0f},
        {constant(10, std::numeric_limits<float>::quiet_NaN()), 0.0f},
        {constant(10, std::numeric_limits<float>::infinity()), 1.0f},
    };
    for (const auto& [buffer, level] : cases) {
        EXPECT_NEAR(AudioLevelMeter::computeNormalizedRMS(buffer), level, 1e-5)
            << buffer.frameCount() << " frames";
    }
}

TEST(AudioLevelMeterTest, ReadsOnlyTheFirstChannelAtEvenlySpacedFrames) {
    // Every third of 1000 frames is loud, the rest silent: read at every third frame, the
    // buffer sounds full; read anywhere else, silent.
    std::vector<float> thirds(1000, 0.0f);
    for (std::size_t i = 0; i < thirds.size(); i += 3) thirds[i] = 0.1f;
    EXPECT_NEAR(AudioLevelMeter::computeNormalizedRMS(mono(thirds)), 0.5f, 1e-5);

    // Below 256 frames every frame is read.
    std::vector<float> alternate(200, 0.0f);
    for (std::size_t i = 0; i < alternate.size(); i += 2) alternate[i] = 0.1f;
    EXPECT_NEAR(AudioLevelMeter::computeNormalizedRMS(mono(alternate)), 0.5f * std::sqrt(0.5f),
                1e-5);

    // 511 frames: every frame (511 / 256 = 1).
    std::vector<float> lastLoud(511, 0.0f);
    lastLoud.back() = 1.0f;
    EXPECT_NEAR(AudioLevelMeter::computeNormalizedRMS(mono(lastLoud)), 5 * std::sqrt(1.0f / 511),
                1e-5);

    // Interleaved stereo: a loud right channel does not move the meter.
    PcmAudioBuffer stereo{std::vector<float>(2 * 480), 2, 48000};
    for (std::size_t frame = 0; frame < 480; ++frame) stereo.samples[2 * frame + 1] = 1.0f;
    EXPECT_EQ(AudioLevelMeter::computeNormalizedRMS(stereo), 0.0f);
    for (std::size_t frame = 0; frame < 480; ++frame) stereo.samples[2 * frame] = 0.1f;
    EXPECT_NEAR(AudioLevelMeter::computeNormalizedRMS(stereo), 0.5f, 1e-5);
}

TEST(AudioLevelMeterTest, AtMostOneLevelPerSpeakerEveryEightyMilliseconds) {
    AudioLevelMeter meter;
    const PcmAudioBuffer loud = constant(480, 0.1f);

    EXPECT_NEAR(meter.emitLevelIfDue(MeetingSpeaker::adviser, loud, 100.0).value(), 0.5f, 1e-5);
    EXPECT_FALSE(meter.emitLevelIfDue(MeetingSpeaker::adviser, loud, 100.05));
    // The other speaker has its own clock.
    EXPECT_TRUE(meter.emitLevelIfDue(MeetingSpeaker::client, loud, 100.05));
    EXPECT_FALSE(meter.emitLevelIfDue(MeetingSpeaker::client, loud, 100.1));
    // Measured from the last level shown, not from the last buffer dropped.
    EXPECT_FALSE(meter.emitLevelIfDue(MeetingSpeaker::adviser, loud, 100.079));
    EXPECT_TRUE(meter.emitLevelIfDue(MeetingSpeaker::adviser, loud, 100.081));
    EXPECT_TRUE(meter.emitLevelIfDue(MeetingSpeaker::client, loud, 100.131));
}

}  // namespace
}  // namespace quendra
