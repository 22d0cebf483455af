/*
 * Checks what the recording indicator shows for a recorder state and an elapsed time, and the
 * icon-name lookup. An open meeting, recording or paused, yields icon names, a tint, a clock and a
 * menu whose first item repeats the header text. Idle and finished yield no value, so a caller has
 * to handle its absence. The lookup maps the same two symbol names that the open states use to the
 * same freedesktop names.
 */
#include "core/meeting/recording_indicator_presentation.hpp"

#include <gtest/gtest.h>

#include "core/widgets/system_icon_names.hpp"

namespace quendra {
namespace {

using Presentation = RecordingIndicatorPresentation;
using Item = Presentation::MenuItem;
using Kind = Item::Kind;
using Action = Presentation::Action;

// The two menus differ only in the header and in the label of the fourth item. Pause and Resume
// both carry togglePause, so the label has to follow the state while the action stays the same.
TEST(RecordingIndicatorPresentationTest, EachOpenStateHasItsIconColourClockAndMenu) {
    struct Case {
        MeetingRecorderState state;
        double elapsed;
        Presentation expected;
    };
    const std::string recordingHeader = "Quendra \u2014 Recording (01:05)";
    const std::string pausedHeader = "Quendra \u2014 Paused (1:02:03)";
    const std::vector<Case> cases{
        {MeetingRecorderState::recording(),
         65.9,
         {"record.circle.fill",
          "media-record-symbolic",
          "Recording",
          0xCF5F47,
          " 01:05",
          recordingHeader,
          {{Kind::header, recordingHeader, std::nullopt},
           {Kind::separator, "", std::nullopt},
           {Kind::command, "Show Meeting Notes", Action::showWindow},
           {Kind::command, "Pause Recording", Action::togglePause},
           {Kind::command, "Stop Recording", Action::stop}}}},
        {MeetingRecorderState::paused(),
         3723,
         {"pause.circle.fill",
          "media-playback-pause-symbolic",
          "Paused",
          0xD8AF65,
          " 1:02:03",
          pausedHeader,
          {{Kind::header, pausedHeader, std::nullopt},
           {Kind::separator, "", std::nullopt},
           {Kind::command, "Show Meeting Notes", Action::showWindow},
           {Kind::command, "Resume Recording", Action::togglePause},
           {Kind::command, "Stop Recording", Action::stop}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.accessibilityDescription);
        EXPECT_EQ(Presentation::make(c.state, c.elapsed), c.expected);
    }
    // Only commands can be chosen.
    const std::vector<bool> enabled{false, false, true, true, true};
    // This reads the expected menu rather than a freshly made one. The equality check above ties
    // the two together.
    for (std::size_t i = 0; i < enabled.size(); ++i)
        EXPECT_EQ(cases[0].expected.menuItems[i].enabled(), enabled[i]) << i;
}

// An elapsed time of 10 is passed to show that the state alone decides, even when there is a time
// to display.
TEST(RecordingIndicatorPresentationTest, NoItemWithoutAnOpenMeeting) {
    const MeetingSessionRecord record(Uuid::random(), "Done", MeetingCaptureMode::inPerson, {}, {},
                                      "", {});
    EXPECT_EQ(Presentation::make(MeetingRecorderState::idle(), 10), std::nullopt);
    EXPECT_EQ(Presentation::make(MeetingRecorderState::finished(record), 10), std::nullopt);
}

// Unknown and empty names give no value instead of a fallback icon.
TEST(SystemIconNamesTest, KnownSymbolsMapAndUnknownOnesAreAbsent) {
    EXPECT_EQ(system_icon_names::freedesktopName("record.circle.fill"), "media-record-symbolic");
    EXPECT_EQ(system_icon_names::freedesktopName("pause.circle.fill"),
              "media-playback-pause-symbolic");
    EXPECT_EQ(system_icon_names::freedesktopName("no.such.symbol"), std::nullopt);
    EXPECT_EQ(system_icon_names::freedesktopName(""), std::nullopt);
}

}  // namespace
}  // namespace quendra
