#pragma once

#include <string_view>

namespace quendra {

// What the main menu's "Start / Stop Recording" does in the situation at hand: the
// command works on the active window, stops an open meeting, and starts one only for a
// signed-in Adviser (the meeting is filed with the web application).
struct MeetingRecordingToggle {
    MeetingRecordingToggle() = delete;

    enum class Outcome {
        nothing,
        stopRecording,
        // Open the active window's meeting drawer, then start with the session's title
        // and mode.
        startRecording,
        // Tell the Adviser, in the active window's info toast, to sign in first.
        askToSignIn,
    };

    static constexpr std::string_view signInMessage = "Sign in to Quendra to record a meeting";

    static Outcome decide(bool hasActiveWindow, bool meetingIsOpen, bool adviserIsSignedIn);
};

}  // namespace quendra
