#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/speech/pcm_audio_buffer.hpp"

struct soxr;

namespace quendra {

// Adapts one speaker's captured audio to what the recogniser reads: mono float samples at
// 16 kHz. Keeps one converter, made for the input format it last saw, so a stream of
// buffers is resampled continuously (the filter's history carries across buffers) and a
// change of input format makes a new converter. One instance per channel; not thread-safe.
class SpeechAudioResampler {
  public:
    static constexpr double targetSampleRate = 16000;

    SpeechAudioResampler();
    ~SpeechAudioResampler();
    SpeechAudioResampler(const SpeechAudioResampler&) = delete;
    SpeechAudioResampler& operator=(const SpeechAudioResampler&) = delete;

    // Frames to allow for converting `frames` at `sourceRate`: the exact ratio rounded up,
    // plus room for samples the filter held back from earlier buffers.
    static std::size_t outputCapacity(std::size_t frames, double sourceRate, double targetRate);

    // The buffer itself when it is already mono at 16 kHz; otherwise the converted samples.
    // Nothing for an empty buffer, an unusable sample rate, a converter that fails, or
    // while the filter is still filling (those samples come out with the next buffer).
    std::optional<PcmAudioBuffer> adapt(const PcmAudioBuffer& buffer);

    // How many converters this channel has made; a new one per change of input format.
    std::size_t convertersMade() const { return convertersMade_; }

  private:
    struct Format {
        double sampleRate;
        std::uint32_t channelCount;
        friend bool operator==(const Format&, const Format&) = default;
    };
    struct SoxrDelete {
        void operator()(soxr* converter) const;
    };

    bool ensureConverter(Format input);

    std::unique_ptr<soxr, SoxrDelete> converter_;
    std::optional<Format> converterInputFormat_;
    std::size_t convertersMade_ = 0;
};

}  // namespace quendra
