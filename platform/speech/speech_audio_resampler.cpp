/*
 * Turns captured audio into mono 16 kHz floats with a soxr stream that lives across calls. Each
 * buffer is checked, returned as it is when already in the target format, or else averaged to one
 * channel and fed to the converter that ensureConverter keeps for the current input format. The
 * converter holds filter history, so buffers must arrive in order, and a call can return nothing
 * while its samples are still inside the filter.
 */
#include "platform/speech/speech_audio_resampler.hpp"

#include <soxr.h>

#include <cmath>
#include <vector>

namespace quendra {
namespace {

// Channels are averaged before resampling: the recogniser hears one voice per speaker, and
// resampling one channel instead of several halves the work for stereo call audio.
std::vector<float> downmixed(const PcmAudioBuffer& buffer) {
    const std::size_t frames = buffer.frameCount();
    if (buffer.channelCount == 1) return {buffer.samples.begin(), buffer.samples.begin() + frames};
    std::vector<float> mono(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::uint32_t channel = 0; channel < buffer.channelCount; ++channel)
            sum += buffer.samples[frame * buffer.channelCount + channel];
        // Dividing by the channel count keeps the mix within the range of its inputs: 0.5 and -0.1
        // give 0.2.
        mono[frame] = sum / static_cast<float>(buffer.channelCount);
    }
    return mono;
}

}  // namespace

SpeechAudioResampler::SpeechAudioResampler() = default;
SpeechAudioResampler::~SpeechAudioResampler() = default;

void SpeechAudioResampler::SoxrDelete::operator()(soxr* converter) const {
    soxr_delete(converter);
}

std::size_t SpeechAudioResampler::outputCapacity(std::size_t frames, double sourceRate,
                                                 double targetRate) {
    // 480 frames at 48000 Hz give 160 at 16000 Hz, so 192 with the margin. This is an estimate,
    // and adapt makes more room when the output fills up.
    return static_cast<std::size_t>(
               std::ceil(static_cast<double>(frames) * targetRate / sourceRate)) +
           32;
}

std::optional<PcmAudioBuffer> SpeechAudioResampler::adapt(const PcmAudioBuffer& buffer) {
    const std::size_t frames = buffer.frameCount();
    // The negated comparison also refuses a NaN rate, which a plain test for zero or less would
    // let through.
    if (frames == 0 || !(buffer.sampleRate > 0) || !std::isfinite(buffer.sampleRate))
        return std::nullopt;
    const Format input{buffer.sampleRate, buffer.channelCount};
    if (input == Format{targetSampleRate, 1}) return buffer;
    if (!ensureConverter(input)) return std::nullopt;

    const std::vector<float> mono = downmixed(buffer);
    PcmAudioBuffer output{{}, 1, targetSampleRate};
    output.samples.resize(outputCapacity(frames, buffer.sampleRate, targetSampleRate));
    std::size_t consumed = 0, produced = 0;
    // soxr keeps input it cannot yet turn into output; when the output is full it takes
    // less, so the rest is offered again with more room.
    while (consumed < mono.size()) {
        std::size_t taken = 0, made = 0;
        const soxr_error_t error =
            soxr_process(converter_.get(), mono.data() + consumed, mono.size() - consumed, &taken,
                         output.samples.data() + produced, output.samples.size() - produced, &made);
        if (error) return std::nullopt;
        consumed += taken;
        produced += made;
        // Without progress on either side the loop would never end, so it stops and keeps what was
        // produced.
        if (taken == 0 && made == 0) break;
        if (produced == output.samples.size())
            output.samples.resize(produced + outputCapacity(mono.size() - consumed,
                                                            buffer.sampleRate, targetSampleRate));
    }
    if (produced == 0) return std::nullopt;
    output.samples.resize(produced);
    return output;
}

bool SpeechAudioResampler::ensureConverter(Format input) {
    // The channel count is compared too, although the converter itself is made for one channel:
    // going from stereo to mono at the same rate also starts a new converter with empty history.
    if (converter_ && converterInputFormat_ == input) return true;
    // Both are cleared before the attempt, so a failed creation leaves no remembered format and
    // the next buffer tries again.
    converter_.reset();
    converterInputFormat_.reset();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t made =
        soxr_create(input.sampleRate, targetSampleRate, 1, &error, &io, &quality, nullptr);
    if (error || !made) {
        soxr_delete(made);
        return false;
    }
    converter_.reset(made);
    converterInputFormat_ = input;
    ++convertersMade_;
    return true;
}

}  // namespace quendra
