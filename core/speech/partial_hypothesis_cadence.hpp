#pragma once

#include <optional>

namespace quendra {

// When a recogniser is asked for its guess at the utterance in progress. Each guess walks
// back through everything decoded since the utterance began, so it costs more the longer
// one speaks, and every new guess is drawn, counted and journalled on the main thread;
// capture hands audio over every 20 ms, far more often than a reader can follow. Until the
// utterance's first words show, the recogniser is asked after every piece of audio, so they
// show as soon as it has them; after that, at most once every `interval` seconds of audio.
// Times are seconds of audio decoded, passed in by the caller.
class PartialHypothesisCadence {
  public:
    static constexpr double defaultInterval = 0.2;

    explicit PartialHypothesisCadence(double interval = defaultInterval) : interval_(interval) {}

    // A new utterance: its first words are waited for again.
    void restart();
    // Whether to ask once the audio up to `at` is decoded.
    bool isDue(double at) const;
    // The recogniser was asked at `at`; `hadWords` when its guess was not empty.
    void asked(double at, bool hadWords);

  private:
    double interval_;
    // Once the utterance has shown words: when the recogniser was last asked.
    std::optional<double> lastAskedAt_;
};

}  // namespace quendra
