#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendra {

// One block of captured audio as it travels from capture to speech recognition:
// interleaved 32-bit float samples in -1…1. It lives only in memory; audio is never
// written anywhere.
struct PcmAudioBuffer {
    std::vector<float> samples;
    std::uint32_t channelCount = 1;
    double sampleRate = 48000;

    std::size_t frameCount() const { return channelCount == 0 ? 0 : samples.size() / channelCount; }
};

}  // namespace quendra
