#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "core/speech/audio_level_meter.hpp"

namespace quendra {
namespace {

PcmAudioBuffer toneBlock(std::size_t frames) {
    PcmAudioBuffer buffer;
    buffer.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        buffer.samples[i] =
            0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 48000));
    }
    return buffer;
}

// The meter's share of every captured block: 20 ms blocks as recorded, and larger ones
// whose cost the frame stride keeps flat.
void BM_ComputeNormalizedRMS(benchmark::State& state) {
    const PcmAudioBuffer block = toneBlock(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(AudioLevelMeter::computeNormalizedRMS(block));
}
BENCHMARK(BM_ComputeNormalizedRMS)->Arg(960)->Arg(4096)->Arg(48000);

// Most blocks arrive within the throttle interval and cost only the clock comparison.
void BM_EmitLevelIfDueThrottled(benchmark::State& state) {
    const PcmAudioBuffer block = toneBlock(960);
    AudioLevelMeter meter;
    meter.emitLevelIfDue(MeetingSpeaker::adviser, block, 100.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(meter.emitLevelIfDue(MeetingSpeaker::adviser, block, 100.01));
    }
}
BENCHMARK(BM_EmitLevelIfDueThrottled);

}  // namespace
}  // namespace quendra
