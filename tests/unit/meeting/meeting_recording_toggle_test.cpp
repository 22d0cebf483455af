/*
 * Checks the choice a recording toggle makes, as a full truth table of three flags, and the
 * wording of the sign-in prompt. Without a window the answer is nothing. With one, the open flag
 * outranks the sign-in flag, which then picks between starting and asking.
 */
#include "core/meeting/meeting_recording_toggle.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Outcome = MeetingRecordingToggle::Outcome;

TEST(MeetingRecordingToggleTest, EveryCombination) {
    struct Case {
        bool window;
        bool open;
        bool signedIn;
        Outcome outcome;
    };
    for (const Case& c : {
             Case{false, false, false, Outcome::nothing},
             Case{false, false, true, Outcome::nothing},
             Case{false, true, true, Outcome::nothing},
             Case{false, true, false, Outcome::nothing},
             // A meeting is stopped whoever is signed in: signing out must not trap it.
             Case{true, true, true, Outcome::stopRecording},
             Case{true, true, false, Outcome::stopRecording},
             Case{true, false, true, Outcome::startRecording},
             Case{true, false, false, Outcome::askToSignIn},
         }) {
        // The flags print as digits, so 101 in a failure means a window, no open meeting, signed
        // in.
        EXPECT_EQ(MeetingRecordingToggle::decide(c.window, c.open, c.signedIn), c.outcome)
            << c.window << c.open << c.signedIn;
    }
    EXPECT_EQ(MeetingRecordingToggle::signInMessage, "Sign in to Quendra to record a meeting");
}

}  // namespace
}  // namespace quendra
