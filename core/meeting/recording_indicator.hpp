#pragma once

#include <functional>

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// The item outside the app's windows that shows a running meeting's clock and lets the
// Adviser pause, resume or stop it from anywhere.
class RecordingIndicator {
  public:
    virtual ~RecordingIndicator() = default;

    std::function<void()> onShowWindow;
    std::function<void()> onTogglePause;
    std::function<void()> onStop;

    // Main thread, at every state change and clock tick; an inactive state removes the item.
    virtual void update(const MeetingRecorderState& state, double elapsedSeconds) = 0;
};

}  // namespace quendra
