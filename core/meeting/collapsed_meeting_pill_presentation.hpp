#pragma once

#include <string>

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// What the collapsed meeting pill shows for a recorder state and clock reading. Only a
// paused meeting differs; every other state reads as running (the window hides the pill
// when no meeting is open).
struct CollapsedMeetingPillPresentation {
    enum class DotColor { noticeWarnBorder, errorFill };

    bool isPaused;
    DotColor dotColor;
    std::string timerText;
    std::string pauseTitle;

    static CollapsedMeetingPillPresentation make(const MeetingRecorderState& state, double elapsed);

    bool operator==(const CollapsedMeetingPillPresentation&) const = default;
};

}  // namespace quendra
