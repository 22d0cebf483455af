/*
 * Picks the start or stop command's outcome by tests in order: an open meeting can be stopped
 * without signing in, but not without an active window.
 */
#include "core/meeting/meeting_recording_toggle.hpp"

namespace quendra {

MeetingRecordingToggle::Outcome MeetingRecordingToggle::decide(bool hasActiveWindow,
                                                               bool meetingIsOpen,
                                                               bool adviserIsSignedIn) {
    if (!hasActiveWindow) return Outcome::nothing;
    if (meetingIsOpen) return Outcome::stopRecording;
    return adviserIsSignedIn ? Outcome::startRecording : Outcome::askToSignIn;
}

}  // namespace quendra
