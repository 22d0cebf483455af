// The decisions of the meeting workspace's small views: the floating label, the collapsed
// pill and the level meter's fill.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/meeting/collapsed_meeting_pill_presentation.hpp"
#include "core/widgets/audio_level_bar_fill.hpp"
#include "core/widgets/floating_label_style.hpp"

namespace quendra {
namespace {

// Focus decides first: a focused field floats its label in the accent colour with or without text.
// Without focus the text decides, and the no-break space and the em space count as white space
// too.
TEST(FloatingLabelStyleTest, FloatsWhenFocusedOrHoldingMoreThanWhiteSpace) {
    using Color = FloatingLabelStyle::Color;
    const FloatingLabelStyle resting{false, 13.5, false, Color::secondaryText, false, 19};
    // The two floating styles differ in colour alone, so the table also checks that focus changes
    // nothing else about a floated label.
    const FloatingLabelStyle floatingFocused{true, 11.5, true, Color::accent, true, 0};
    const FloatingLabelStyle floatingFilled{true, 11.5, true, Color::primaryText, true, 0};
    struct Case {
        bool focused;
        const char* text;
        FloatingLabelStyle expected;
    };
    const Case cases[] = {
        {false, "", resting},
        {false, "   ", resting},
        {false, " \t\n\u00A0\u2003", resting},
        {false, "a", floatingFilled},
        {false, "  Review  ", floatingFilled},
        {true, "", floatingFocused},
        {true, "  ", floatingFocused},
        {true, "Annual review", floatingFocused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatingLabelStyle::forField(c.focused, c.text), c.expected)
            << c.focused << " '" << c.text << "'";
    }
    // A select's label floats whatever it shows, in the accent while its list is open.
    EXPECT_EQ(FloatingLabelStyle::floating(true), floatingFocused);
    EXPECT_EQ(FloatingLabelStyle::floating(false), floatingFilled);
}

TEST(CollapsedMeetingPillPresentationTest, OnlyPausedShowsResumeAndTheAmberDot) {
    using Dot = CollapsedMeetingPillPresentation::DotColor;
    // Needed just to build a finished state; the pill's time comes from the elapsed value, not
    // from this record.
    const MeetingSessionRecord record(Uuid::random(), "Done", MeetingCaptureMode::inPerson, {}, {},
                                      "", {});
    struct Case {
        MeetingRecorderState state;
        double elapsed;
        CollapsedMeetingPillPresentation expected;
    };
    // Time is cut to whole seconds, not rounded: 65.9 gives 01:05 and 59.99 gives 00:59. Hours
    // appear without a leading zero: 3723 is 3600 + 2 * 60 + 3, so 1:02:03. A negative time shows
    // as 00:00. Idle and finished look the same as recording.
    const Case cases[] = {
        {MeetingRecorderState::recording(), 65.9, {false, Dot::errorFill, "01:05", "Pause"}},
        {MeetingRecorderState::paused(), 3723, {true, Dot::noticeWarnBorder, "1:02:03", "Resume"}},
        {MeetingRecorderState::idle(), 0, {false, Dot::errorFill, "00:00", "Pause"}},
        {MeetingRecorderState::finished(record), 59.99, {false, Dot::errorFill, "00:59", "Pause"}},
        {MeetingRecorderState::recording(), -4, {false, Dot::errorFill, "00:00", "Pause"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollapsedMeetingPillPresentation::make(c.state, c.elapsed), c.expected)
            << static_cast<int>(c.state.kind()) << " " << c.elapsed;
    }
}

// The level is held between 0 and 1 before it scales the width, so 1.7 of 200 gives 200 and not
// 340, and infinity fills the track.
TEST(AudioLevelBarFillTest, FillIsTheWidthTimesTheLevelHeldToTheTrack) {
    struct Case {
        float level;
        double width;
        double fill;
    };
    // NaN needs a rule of its own, because comparisons with it are false and a plain clamp would
    // let it through; here it counts as silence. A negative width gives 0, not 0.5 * -10 = -5.
    const Case cases[] = {
        {0.5f, 200, 100},
        {0.25f, 80, 20},
        {1.7f, 200, 200},
        {-0.2f, 200, 0},
        {1.0f, 0, 0},
        {std::numeric_limits<float>::infinity(), 50, 50},
        {-std::numeric_limits<float>::infinity(), 50, 0},
        {std::numeric_limits<float>::quiet_NaN(), 50, 0},
        {0.5f, -10, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(AudioLevelBarFill::width(c.level, c.width), c.fill)
            << c.level << " of " << c.width;
    }
    // The proportion stays when the meter is resized.
    EXPECT_DOUBLE_EQ(AudioLevelBarFill::width(0.3f, 300) / 300,
                     AudioLevelBarFill::width(0.3f, 120) / 120);
}

// The comparison is between fills in pixels, not raw levels, so whether a change counts depends on
// the width: 0.2 to 0.9 is alike on a track of 0 but not on one of 10, where the fills are 2 and
// 9.
TEST(AudioLevelBarFillTest, LevelsAreAlikeWhenTheirFillsComeToTheSamePixel) {
    struct Case {
        float before;
        float after;
        double width;
        bool alike;
    };
    // Levels are held to the track before they are compared, so 1.0 and 1.6 match at 200 pixels
    // and NaN matches 0. A step from 0 to 0.01 is 2 pixels of 200 and therefore shows.
    const Case cases[] = {
        {0, 0, 200, true},
        {0.500f, 0.502f, 200, true},   // 100.0 and 100.4 pixels
        {0.500f, 0.505f, 200, false},  // 100.0 and 101.0
        {0, 0.002f, 200, true},        // a whisper in silence: 0.4 of a pixel
        {0, 0.01f, 200, false},
        {1.0f, 1.6f, 200, true},  // both a full track
        {std::numeric_limits<float>::quiet_NaN(), 0, 200, true},
        {0.2f, 0.9f, 0, true},  // not laid out yet: nothing to see
        {0.2f, 0.9f, 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioLevelBarFill::looksAlike(c.before, c.after, c.width), c.alike)
            << c.before << " and " << c.after << " of " << c.width;
    }
}

}  // namespace
}  // namespace quendra
