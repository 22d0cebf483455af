/*
 * Chooses the pause command's outcome: the recorder's state is asked first, and the active window
 * counts only when no meeting is recording or paused.
 */
#include "core/meeting/meeting_pause_toggle.hpp"

namespace quendra {

MeetingPauseToggle::Outcome MeetingPauseToggle::decide(bool hasActiveWindow,
                                                       MeetingRecorderState::Kind state) {
    using Kind = MeetingRecorderState::Kind;
    if (state == Kind::recording || state == Kind::paused) return Outcome::togglePause;
    return hasActiveWindow ? Outcome::sayNothingIsRecorded : Outcome::nothing;
}

}  // namespace quendra
