/*
 * Works out when a running task is due to end, from the time it started and the time of its last
 * text. begin must come first for each task, and noteText then pushes the silence limit forward.
 */
#include "core/speech/recognition_task_timing.hpp"

#include <algorithm>

namespace quendra {

void RecognitionTaskTiming::begin(double at) {
    startedAt_ = at;
    // Until text arrives only rotation can end the task; a time left from the previous task could
    // end this one at once.
    lastTextAt_.reset();
}

void RecognitionTaskTiming::noteText(double at) {
    lastTextAt_ = at;
}

std::optional<RecognitionTaskTiming::EndReason> RecognitionTaskTiming::dueEnd(double at) const {
    // Silence is tested first and wins when both limits have passed: started at 0 with text at 47,
    // a check at 50 gives silence.
    if (lastTextAt_ && at >= *lastTextAt_ + silenceSeconds) return EndReason::silence;
    if (at >= startedAt_ + rotationSeconds) return EndReason::rotation;
    return std::nullopt;
}

double RecognitionTaskTiming::nextDeadline() const {
    const double rotation = startedAt_ + rotationSeconds;
    return lastTextAt_ ? std::min(rotation, *lastTextAt_ + silenceSeconds) : rotation;
}

double RecognitionTaskTiming::restartAt(EndReason reason, double endedAt) {
    return reason == EndReason::error ? endedAt + restartAfterErrorSeconds : endedAt;
}

}  // namespace quendra
