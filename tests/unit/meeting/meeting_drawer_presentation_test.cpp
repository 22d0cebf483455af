/*
 * Pins what the meeting drawer shows for a given recorder state. Presentation::make takes the
 * state, the elapsed seconds, the capture mode, the notes, a locale text and a word count, and the
 * tests compare fields of the value it returns. While recording or paused, the passed clock and
 * count feed the texts; once finished, the record held by the state takes over.
 */
#include "core/meeting/meeting_drawer_presentation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quendra {
namespace {

using Presentation = MeetingDrawerPresentation;
using Dot = Presentation::DotColour;
using namespace std::chrono_literals;

// A finished meeting of 1:02:05 on the wall clock whose cues hold `words` words in all.
MeetingRecorderState finishedWith(int words) {
    std::vector<TranscriptCue> cues;
    // A cue holds one word, so three cues make a count of 3, and 0 gives a record without cues.
    for (int i = 0; i < words; ++i) {
        cues.emplace_back(Uuid::random(), MeetingSpeaker::client, i, i + 1, "word");
    }
    // The end lies 3725 s after this, which is 3600 + 2 * 60 + 5 and so the 1:02:05 that the
    // finished rows expect.
    const MeetingSessionRecord::TimePoint start{1'700'000'000s};
    return MeetingRecorderState::finished(MeetingSessionRecord(Uuid::random(), "Review",
                                                               MeetingCaptureMode::onlineMeeting,
                                                               start, start + 3725s, "", cues));
}

TEST(MeetingDrawerPresentationTest, EachStateShowsItsDotStatusButtonsAndBadge) {
    struct Case {
        const char* name;
        MeetingRecorderState state;
        std::size_t wordCount;
        Dot dot;
        std::string status;
        // The value of pause is also the one expected for the stop button, as the two appear and
        // vanish together.
        bool start, pause;
        std::string pauseTitle;
        bool exportCard;
        std::string badge;
        bool modeEnabled;
    };
    // A value that a state must not use is set so that its use would show: the idle row passes 40
    // words, yet its badge gives no count.
    const std::vector<Case> cases{
        {"idle", MeetingRecorderState::idle(), 40, Dot::neutral, "Meeting notes", true, false,
         "Pause", false, "On-device transcription \u00b7 raw audio never saved", true},
        {"recording, nothing heard", MeetingRecorderState::recording(), 0, Dot::errorFill,
         "Recording \u00b7 01:05", false, true, "Pause", false,
         "On-device (en-US) \u00b7 listening\u2026", false},
        {"recording", MeetingRecorderState::recording(), 1, Dot::errorFill,
         "Recording \u00b7 01:05", false, true, "Pause", false,
         "On-device (en-US) \u00b7 1 words captured", false},
        {"paused, nothing heard", MeetingRecorderState::paused(), 0, Dot::noticeWarnBorder,
         "Paused \u00b7 01:05", false, true, "Resume", false, "On-device (en-US) \u00b7 paused",
         false},
        {"paused", MeetingRecorderState::paused(), 12, Dot::noticeWarnBorder, "Paused \u00b7 01:05",
         false, true, "Resume", false, "On-device (en-US) \u00b7 paused (12 words)", false},
        // The record's own span and words count, not the clock and count passed in.
        {"finished, nothing heard", finishedWith(0), 99, Dot::successText,
         "Finished \u00b7 1:02:05", true, false, "Pause", true,
         "0 words captured \u00b7 audio cleared", true},
        {"finished", finishedWith(3), 99, Dot::successText, "Finished \u00b7 1:02:05", true, false,
         "Pause", true, "3 words transcribed \u00b7 audio cleared", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clock of 65.7 s shows as 01:05: the fraction is dropped, not rounded up to 01:06, and
        // below an hour there is no hours part.
        const Presentation look = Presentation::make(
            c.state, 65.7, MeetingCaptureMode::onlineMeeting, "", "On-device (en-US)", c.wordCount);
        EXPECT_EQ(look.dotColour, c.dot);
        EXPECT_EQ(look.statusText, c.status);
        EXPECT_EQ(look.showsStartButton, c.start);
        EXPECT_EQ(look.showsPauseButton, c.pause);
        EXPECT_EQ(look.showsStopButton, c.pause);
        EXPECT_EQ(look.pauseButtonTitle, c.pauseTitle);
        EXPECT_EQ(look.showsExportCard, c.exportCard);
        EXPECT_EQ(look.localeBadgeText, c.badge);
        EXPECT_EQ(look.modeSwitchEnabled, c.modeEnabled);
    }
}

TEST(MeetingDrawerPresentationTest, NotesDecideTheExportCardWhenIdleAndTheTabWhenFinished) {
    struct Case {
        const char* name;
        MeetingRecorderState state;
        std::string notes;
        bool exportCard;
        bool switchesTab;
    };
    // Notes of white space count as none. U+2003 is an em space, so a trim that knows only ASCII
    // would take the second row for real notes. A finished meeting shows the card with or without
    // notes, but the tab switches only if the record has words and the notes are blank.
    const std::vector<Case> cases{
        {"idle, no notes", MeetingRecorderState::idle(), "", false, false},
        {"idle, only white space", MeetingRecorderState::idle(), "   \n\t\u2003", false, false},
        {"idle, one letter", MeetingRecorderState::idle(), "  a ", true, false},
        {"recording with notes", MeetingRecorderState::recording(), "goals", false, false},
        {"finished with words, no notes", finishedWith(2), " \n", true, true},
        {"finished with words and notes", finishedWith(2), "goals", true, false},
        {"finished without words", finishedWith(0), "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of 5 must not sway the result: idle without notes still has no card, and a
        // finished record without words still does not switch the tab.
        const Presentation look = Presentation::make(c.state, 0, MeetingCaptureMode::inPerson,
                                                     c.notes, "On-device (en-US)", 5);
        EXPECT_EQ(look.showsExportCard, c.exportCard);
        EXPECT_EQ(look.switchesToTranscriptTab, c.switchesTab);
    }
}

TEST(MeetingDrawerPresentationTest, ModeSelectsTheSwitchEntryAndTheClientMeter) {
    // The state stays the same in both rounds, so the mode alone moves the switch entry from 0 to
    // 1 and hides the client meter.
    for (const auto& [mode, index, clientMeter] :
         {std::tuple{MeetingCaptureMode::onlineMeeting, 0, true},
          std::tuple{MeetingCaptureMode::inPerson, 1, false}}) {
        const Presentation look =
            Presentation::make(MeetingRecorderState::recording(), 3, mode, "", "x", 0);
        EXPECT_EQ(look.modeIndex, index);
        EXPECT_EQ(look.showsClientMeter, clientMeter);
    }
}

TEST(MeetingDrawerPresentationTest, AClockThatIsNotANumberOrNegativeShowsZero) {
    // NaN compares false with any number, so a plain test for less than zero would let it through,
    // and converting it to an integer is undefined behaviour.
    for (double elapsed : {-4.0, std::nan("")}) {
        EXPECT_EQ(Presentation::make(MeetingRecorderState::paused(), elapsed,
                                     MeetingCaptureMode::onlineMeeting, "", "x", 0)
                      .statusText,
                  "Paused \u00b7 00:00");
    }
}

}  // namespace
}  // namespace quendra
