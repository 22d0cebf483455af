#pragma once

#include <optional>

namespace quendra {

// When a bounded recognition task ends and when the next one may begin. A task ends when
// the recogniser declares its result final, 2.6 seconds after the last new text, after
// 50 seconds, or when it fails; the next begins at once, or 0.35 seconds after a failure so
// a failing recogniser is not restarted in a tight loop. Times are seconds on any clock
// that only moves forward; the caller passes them in.
class RecognitionTaskTiming {
  public:
    static constexpr double rotationSeconds = 50;
    static constexpr double silenceSeconds = 2.6;
    static constexpr double restartAfterErrorSeconds = 0.35;

    enum class EndReason { final, silence, rotation, error };

    void begin(double at);
    // The recogniser revised the task's text to something new and non-empty.
    void noteText(double at);
    // Whether the task's own limits have ended it by `at`.
    std::optional<EndReason> dueEnd(double at) const;
    // The earliest moment `dueEnd` can change: worth waiting for when no audio comes.
    double nextDeadline() const;
    static double restartAt(EndReason reason, double endedAt);

  private:
    double startedAt_ = 0;
    std::optional<double> lastTextAt_;
};

}  // namespace quendra
