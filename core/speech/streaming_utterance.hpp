#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/speech/speech_segment.hpp"

namespace quendra {

// One speaker's utterance in progress under a streaming recogniser, kept on the main
// thread. An utterance begins on the meeting clock when its first partial arrives; one that
// is finalised without any partial begins where the previous one was finalised (or where
// the channel started or last resumed). `now` is the meeting clock, none without one.
class StreamingUtterance {
  public:
    // The channel starts or resumes listening: nothing before `now` belongs to the next
    // utterance.
    void restartAt(std::optional<double> now);
    // The trimmed text to show, none when the recogniser's guess is blank.
    std::optional<std::string> partial(std::string_view text, std::optional<double> now);
    // The finished utterance, none when it is blank; the next one begins at `now`.
    std::optional<SpeechCommit> final(std::string_view text, std::optional<double> now);
    // Commits the latest partial as it stands (pause, stop) without moving the segment start.
    std::optional<SpeechCommit> commitPartial(std::optional<double> now);

  private:
    std::optional<SpeechCommit> commit(std::string_view text, std::optional<double> now) const;

    double segmentStart_ = 0;
    std::string latestPartial_;
};

}  // namespace quendra
