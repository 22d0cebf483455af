#include "platform/speech/pocket_sphinx_decoder.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quendra {
namespace {

// The library logs to stderr by default, and its log can carry recognised words; the
// application's own diagnostics say enough.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

}  // namespace

void PocketSphinxDecoder::Free::operator()(ps_decoder_s* decoder) const {
    ps_free(decoder);
}

PocketSphinxDecoder::PocketSphinxDecoder(PocketSphinxModel model, ps_decoder_s* decoder)
    : model_(std::move(model)), decoder_(decoder) {}

PocketSphinxDecoder::~PocketSphinxDecoder() = default;

std::variant<std::unique_ptr<PocketSphinxDecoder>, std::string> PocketSphinxDecoder::create(
    const PocketSphinxModel& model) {
    silenceLibraryLog();
    // Two decoders run through a whole meeting, so the first pass's search is capped: at
    // most 3,000 active HMMs and 10 distinct words ending in a frame. On read speech and
    // synthesized voices that takes about a quarter off the decoding time and leaves every
    // hypothesis as it was; a narrower second pass, or none, cost words.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(),
                                   "-lm", model.languageModel.c_str(), "-dict",
                                   model.dictionary.c_str(), "-maxhmmpf", "3000", "-maxwpf", "10",
                                   static_cast<char*>(nullptr));
    if (!config) return "the speech model " + model.identifier + " has unusable settings";
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder) return "the speech model " + model.identifier + " could not be loaded";
    return std::unique_ptr<PocketSphinxDecoder>(new PocketSphinxDecoder(model, decoder));
}

bool PocketSphinxDecoder::startUtterance() {
    return ps_start_utt(decoder_.get()) >= 0;
}

bool PocketSphinxDecoder::process(std::span<const float> samples) {
    scratch_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), scratch_.begin(), [](float sample) {
        // Values out of range are clamped so they cannot wrap round as shorts, and NaN or infinity
        // becomes silence: 0.5 gives 16384, 2.0 gives 32767, -1.0 gives -32767.
        const float clamped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        return static_cast<short>(std::lround(clamped * 32767.0f));
    });
    // The two FALSE flags mean that the search runs as audio arrives and that this is not the
    // whole utterance.
    return ps_process_raw(decoder_.get(), scratch_.data(), scratch_.size(), FALSE, FALSE) >= 0;
}

bool PocketSphinxDecoder::inSpeech() const {
    return ps_get_in_speech(decoder_.get()) != 0;
}

std::string PocketSphinxDecoder::hypothesis() const {
    int32 score = 0;
    const char* text = ps_get_hyp(decoder_.get(), &score);
    // The text belongs to the decoder, so the caller gets a copy.
    return text ? text : "";
}

bool PocketSphinxDecoder::endUtterance() {
    return ps_end_utt(decoder_.get()) >= 0;
}

}  // namespace quendra
