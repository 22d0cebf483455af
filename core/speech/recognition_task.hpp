#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/speech/speech_segment.hpp"

namespace quendra {

// One speaker's text under a recogniser driven in bounded tasks, kept on the main thread.
// Every task's text is one segment, from the moment the task began to its commit. `now` is
// the meeting clock, none without one.
class RecognitionTask {
  public:
    // A new task begins: its segment starts now, with no text yet.
    void begin(std::optional<double> now);
    // The recogniser's latest guess for the task; the trimmed text to show, or none when
    // it is blank (the previous text stands).
    std::optional<std::string> noteText(std::string_view text);
    // The task ends: its latest text, which is cleared so it is committed once.
    std::optional<SpeechCommit> commitLatest(std::optional<double> now);

    // A recogniser failure worth a notice, at most one per stream: failures that only say
    // no speech was heard or the task was cancelled are not worth one.
    std::optional<std::string> diagnosticFor(std::string_view errorDescription);

  private:
    double segmentStart_ = 0;
    std::string latestText_;
    bool hasReportedError_ = false;
};

}  // namespace quendra
