/*
 * Checks the conversion of captured audio to the mono 16 kHz format that the resampler produces.
 * Generated tones go in block by block, and the tests judge the amount and pitch of what comes
 * out, and how many converters were made for it. That count shows that a converter is kept while
 * the input format stays the same, and that none is made for audio that needs no conversion or
 * cannot be converted.
 */
#include "platform/speech/speech_audio_resampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quendra {
namespace {

// startFrame lets consecutive blocks continue one wave. If every block began at phase zero, the
// joins could add jumps and false zero crossings.
PcmAudioBuffer sine(double frequency, double sampleRate, std::uint32_t channels, std::size_t frames,
                    std::size_t startFrame = 0) {
    PcmAudioBuffer buffer{{}, channels, sampleRate};
    for (std::size_t frame = startFrame; frame < startFrame + frames; ++frame) {
        const auto value =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency *
                                              static_cast<double>(frame) / sampleRate));
        for (std::uint32_t channel = 0; channel < channels; ++channel)
            buffer.samples.push_back(value);
    }
    return buffer;
}

// Estimates the frequency of a tone by counting rising zero crossings.
double frequencyOf(const std::vector<float>& samples, double sampleRate) {
    // Each period has one rising crossing. For example, 836 crossings in 30400 samples at 16000 Hz
    // give 836 * 16000 / 30400 = 440 Hz.
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    return crossings * sampleRate / static_cast<double>(samples.size());
}

TEST(SpeechAudioResamplerTest, OutputCapacityIsTheExactRatioRoundedUpPlus32Frames) {
    // 1024 * 16000 / 48000 is 341.3, rounded up to 342, and 32 more make 374. For 441 frames at
    // 44100 Hz the ratio gives exactly 160, so nothing is rounded and the result is 192.
    EXPECT_EQ(SpeechAudioResampler::outputCapacity(1024, 48000, 16000), 374u);
    EXPECT_EQ(SpeechAudioResampler::outputCapacity(441, 44100, 16000), 192u);
    EXPECT_EQ(SpeechAudioResampler::outputCapacity(0, 48000, 16000), 32u);
}

TEST(SpeechAudioResamplerTest, StereoCallAudioBecomesMono16kHzKeepingItsPitch) {
    SpeechAudioResampler resampler;
    std::vector<float> output;
    // 2 s of a 440 Hz tone in 10 ms blocks, the way a capture thread delivers it.
    for (std::size_t block = 0; block < 200; ++block) {
        auto converted = resampler.adapt(sine(440, 48000, 2, 480, block * 480));
        if (converted) {
            EXPECT_EQ(converted->channelCount, 1u);
            EXPECT_EQ(converted->sampleRate, 16000);
            output.insert(output.end(), converted->samples.begin(), converted->samples.end());
        }
    }
    // All but the filter's delay comes out.
    EXPECT_NEAR(static_cast<double>(output.size()), 32000, 800);
    // Leaves out the first 1600 samples, a tenth of a second, so that the filter's start does not
    // disturb the count of crossings.
    const std::vector<float> settled(output.begin() + 1600, output.end());
    EXPECT_NEAR(frequencyOf(settled, 16000), 440, 5);
    EXPECT_EQ(resampler.convertersMade(), 1u);
}

TEST(SpeechAudioResamplerTest, AudioAlreadyInTheTargetFormatPassesUnchangedWithoutAConverter) {
    SpeechAudioResampler resampler;
    const PcmAudioBuffer buffer = sine(300, 16000, 1, 160);
    const auto adapted = resampler.adapt(buffer);
    ASSERT_TRUE(adapted);
    EXPECT_EQ(adapted->samples, buffer.samples);
    EXPECT_EQ(resampler.convertersMade(), 0u);
}

TEST(SpeechAudioResamplerTest, EachChangeOfInputFormatMakesANewConverter) {
    SpeechAudioResampler resampler;
    for (int round = 0; round < 3; ++round) {
        resampler.adapt(sine(440, 48000, 2, 4800));
        resampler.adapt(sine(440, 44100, 1, 4410));
    }
    // Three rounds with two formats make six: only the latest converter is kept, so going back to
    // an earlier format makes a new one.
    EXPECT_EQ(resampler.convertersMade(), 6u);
    resampler.adapt(sine(440, 44100, 1, 4410));
    EXPECT_EQ(resampler.convertersMade(), 6u) << "the same format reuses its converter";
}

TEST(SpeechAudioResamplerTest, GivesNothingForEmptyBuffersOrUnusableRates) {
    SpeechAudioResampler resampler;
    EXPECT_FALSE(resampler.adapt(PcmAudioBuffer{{}, 1, 48000}));
    EXPECT_FALSE(resampler.adapt(PcmAudioBuffer{{0.1f}, 2, 48000})) << "less than one frame";
    EXPECT_FALSE(resampler.adapt(PcmAudioBuffer{{0.1f, 0.2f}, 0, 48000}));
    for (double rate : {0.0, -44100.0, std::nan(""), double(INFINITY)})
        EXPECT_FALSE(resampler.adapt(PcmAudioBuffer{{0.1f, 0.2f}, 1, rate})) << rate;
    // The input is refused before a converter is made for it.
    EXPECT_EQ(resampler.convertersMade(), 0u);
}

}  // namespace
}  // namespace quendra
