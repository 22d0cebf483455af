#pragma once

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/speech/pocket_sphinx_model.hpp"

struct ps_decoder_s;

namespace quendra {

// One PocketSphinx recogniser with its model loaded (about 90 MB), fed 16 kHz mono audio.
// Its own voice-activity detection tells whether speech is going on. Not thread-safe: one
// worker thread owns it.
class PocketSphinxDecoder {
  public:
    // The decoder, or a short description of why the model could not be loaded.
    static std::variant<std::unique_ptr<PocketSphinxDecoder>, std::string> create(
        const PocketSphinxModel& model);
    ~PocketSphinxDecoder();

    const PocketSphinxModel& model() const { return model_; }

    bool startUtterance();
    // Samples in -1…1; false when the recogniser failed.
    bool process(std::span<const float> samples);
    bool inSpeech() const;
    // The best guess for the audio of the utterance so far; empty when there is none.
    std::string hypothesis() const;
    bool endUtterance();

  private:
    struct Free {
        void operator()(ps_decoder_s* decoder) const;
    };

    PocketSphinxDecoder(PocketSphinxModel model, ps_decoder_s* decoder);

    PocketSphinxModel model_;
    std::unique_ptr<ps_decoder_s, Free> decoder_;
    std::vector<short> scratch_;
};

}  // namespace quendra
