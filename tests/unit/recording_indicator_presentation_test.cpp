/*
 * Checks that Presentation::make turns a recorder state and an elapsed number of seconds into the
 * indicator's texts, icons, colour and menu, or into no value when no meeting is open. The first
 * test pins every part for a running recording. The second pins what pausing changes, then puts
 * the recording's parts back and compares whole values. The last test covers the symbol lookup
 * with the same two symbol and icon pairs that the presentations are expected to carry.
 */
#include "core/recording_indicator_presentation.hpp"

#include <gtest/gtest.h>

#include "core/system_icon_names.hpp"

namespace quendra {
namespace {

using Presentation = RecordingIndicatorPresentation;
using Item = Presentation::MenuItem;
using Kind = Item::Kind;
using Action = Presentation::Action;

TEST(RecordingIndicatorPresentationTest, RecordingShowsTheClockAndThePauseCommand) {
    // The fraction is dropped, not rounded: 65.9 seconds count as 65, which is 1 minute and 5
    // seconds, where rounding would show 01:06.
    const std::optional<Presentation> shown =
        Presentation::make(MeetingRecorderState::recording(), 65.9);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->symbolName, "record.circle.fill");
    EXPECT_EQ(shown->iconName, "media-record-symbolic");
    EXPECT_EQ(shown->accessibilityDescription, "Recording");
    EXPECT_EQ(shown->colourHex, 0xCF5F47u);
    // The leading space belongs to the title alone; the header puts the same clock text in
    // brackets without it.
    EXPECT_EQ(shown->title, " 01:05");
    EXPECT_EQ(shown->headerText, "Quendra \u2014 Recording (01:05)");
    EXPECT_EQ(shown->menuItems,
              (std::vector<Item>{{Kind::header, "Quendra \u2014 Recording (01:05)", std::nullopt},
                                 {Kind::separator, "", std::nullopt},
                                 {Kind::command, "Show Meeting Notes", Action::showWindow},
                                 {Kind::command, "Pause Recording", Action::togglePause},
                                 {Kind::command, "Stop Recording", Action::stop}}));
    EXPECT_FALSE(shown->menuItems[0].enabled());
    EXPECT_FALSE(shown->menuItems[1].enabled());
    EXPECT_TRUE(shown->menuItems[4].enabled());
}

TEST(RecordingIndicatorPresentationTest, PausedSwitchesIconColourHeaderAndPauseItem) {
    // From an hour on the clock gains an hour part without a leading zero: 3723 = 1 * 3600 + 2 *
    // 60 + 3 gives 1:02:03. Both states get the same time, so their titles match.
    const std::optional<Presentation> recording =
        Presentation::make(MeetingRecorderState::recording(), 3723);
    const std::optional<Presentation> paused =
        Presentation::make(MeetingRecorderState::paused(), 3723);
    ASSERT_TRUE(recording && paused);
    EXPECT_EQ(paused->symbolName, "pause.circle.fill");
    EXPECT_EQ(paused->iconName, "media-playback-pause-symbolic");
    EXPECT_EQ(paused->accessibilityDescription, "Paused");
    EXPECT_EQ(paused->colourHex, 0xD8AF65u);
    EXPECT_EQ(paused->title, " 1:02:03");
    EXPECT_EQ(paused->headerText, "Quendra \u2014 Paused (1:02:03)");
    EXPECT_EQ(paused->menuItems[0].title, paused->headerText);
    // Only the label changes; pausing and resuming share the one togglePause action.
    EXPECT_EQ(paused->menuItems[3], (Item{Kind::command, "Resume Recording", Action::togglePause}));
    // Everything but the state's own parts stays as it was.
    Presentation reverted = *paused;
    reverted.symbolName = recording->symbolName;
    reverted.iconName = recording->iconName;
    reverted.accessibilityDescription = recording->accessibilityDescription;
    reverted.colourHex = recording->colourHex;
    reverted.headerText = recording->headerText;
    reverted.menuItems[0].title = recording->headerText;
    reverted.menuItems[3].title = "Pause Recording";
    // The title is not put back above because it depends on the time alone. Comparing whole values
    // also catches a field that changes on pause without being listed here.
    EXPECT_EQ(reverted, *recording);
}

TEST(RecordingIndicatorPresentationTest, NoItemWithoutAnOpenMeeting) {
    const MeetingSessionRecord record(Uuid::random(), "Done", MeetingCaptureMode::inPerson, {}, {},
                                      "", {});
    // The elapsed time is not zero, so it is the state that leaves the indicator out.
    EXPECT_EQ(Presentation::make(MeetingRecorderState::idle(), 10), std::nullopt);
    EXPECT_EQ(Presentation::make(MeetingRecorderState::finished(record), 10), std::nullopt);
}

TEST(SystemIconNamesTest, KnownSymbolsMapAndUnknownOnesAreAbsent) {
    EXPECT_EQ(system_icon_names::freedesktopName("record.circle.fill"), "media-record-symbolic");
    EXPECT_EQ(system_icon_names::freedesktopName("pause.circle.fill"),
              "media-playback-pause-symbolic");
    EXPECT_EQ(system_icon_names::freedesktopName("no.such.symbol"), std::nullopt);
    EXPECT_EQ(system_icon_names::freedesktopName(""), std::nullopt);
}

}  // namespace
}  // namespace quendra
