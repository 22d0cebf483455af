#include "core/meeting/meeting_pause_toggle.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Kind = MeetingRecorderState::Kind;
using Outcome = MeetingPauseToggle::Outcome;

TEST(MeetingPauseToggleTest, EveryCombination) {
    struct Case {
        bool window;
        Kind state;
        Outcome outcome;
    };
    for (const Case& c : {
             // A running meeting pauses and resumes from anywhere, as from the status item.
             Case{false, Kind::recording, Outcome::togglePause},
             Case{false, Kind::paused, Outcome::togglePause},
             Case{true, Kind::recording, Outcome::togglePause},
             Case{true, Kind::paused, Outcome::togglePause},
             // Asked with nothing to pause, the Adviser is told so where they look.
             Case{true, Kind::idle, Outcome::sayNothingIsRecorded},
             Case{true, Kind::finished, Outcome::sayNothingIsRecorded},
             Case{false, Kind::idle, Outcome::nothing},
             Case{false, Kind::finished, Outcome::nothing},
         }) {
        EXPECT_EQ(MeetingPauseToggle::decide(c.window, c.state), c.outcome)
            << c.window << static_cast<int>(c.state);
    }
    EXPECT_EQ(MeetingPauseToggle::nothingRecordedMessage, "No meeting is being recorded");
}

}  // namespace
}  // namespace quendra
