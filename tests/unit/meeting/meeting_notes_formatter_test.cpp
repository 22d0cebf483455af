/*
 * Checks the text made from a meeting: its default title and the whole Markdown note. The helpers
 * build records around one fixed start time, so that dates, durations and cue stamps can be
 * written out as literals. Locale and time zone are passed to each call, which keeps the results
 * apart from the settings of the machine. Some tests compare the full note to pin its spacing,
 * others only its beginning or end.
 */
#include "core/meeting/meeting_notes_formatter.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using namespace std::chrono;

const DateLocale us{"en_US", "UTC"};
// Late in the evening in UTC, so that a zone ahead of it lands on the next day: in Tokyo, nine
// hours on, it is 6:05 on 5 March.
const system_clock::time_point t0 = sys_days{2025y / March / 4} + 21h + 5min + 30s;

TranscriptCue cue(MeetingSpeaker who, double start, double end, std::string text) {
    return TranscriptCue(Uuid::random(), who, start, end, std::move(text));
}

// The meeting lasts 1 h 2 min 3.5 s and the notes show 1:02:03, so the half second is cut off and
// not rounded up.
MeetingSessionRecord meeting(std::string notes, std::vector<TranscriptCue> cues) {
    return MeetingSessionRecord(Uuid::random(), "Annual review", MeetingCaptureMode::onlineMeeting,
                                t0, t0 + 1h + 2min + 3500ms, std::move(notes), std::move(cues));
}

TEST(MeetingNotesFormatterTest, DefaultTitleUsesTheFixedPatternInTheLocaleAndZone) {
    // The locale changes the month name and the am/pm marker but not the pattern: the day stays
    // before the month in en_US, and de_DE keeps the 12-hour clock.
    EXPECT_EQ(MeetingNotesFormatter::defaultMeetingTitle(t0, us),
              "Client Meeting \u2014 4 Mar, 9:05 PM");
    EXPECT_EQ(MeetingNotesFormatter::defaultMeetingTitle(t0, {"en_GB", "UTC"}),
              "Client Meeting \u2014 4 Mar, 9:05 pm");
    EXPECT_EQ(MeetingNotesFormatter::defaultMeetingTitle(t0, {"en_US", "Asia/Tokyo"}),
              "Client Meeting \u2014 5 Mar, 6:05 AM");
    EXPECT_EQ(MeetingNotesFormatter::defaultMeetingTitle(t0, {"de_DE", "UTC"}),
              "Client Meeting \u2014 4 März, 9:05 PM");
}

TEST(MeetingNotesFormatterTest, FullNoteWithNotesAndTranscript) {
    const MeetingSessionRecord record =
        meeting("\n  Discussed pension.\n\nFollow up on ISA.  \n",
                {cue(MeetingSpeaker::client, 12, 14, "Thanks for having me."),
                 cue(MeetingSpeaker::adviser, 3, 5, "Hello."),
                 cue(MeetingSpeaker::adviser, 3725, 3727, "Wrapping up.")});
    // The cues go in as 12, 3, 3725 and come out by start time. 3725 s is 3600 + 2 * 60 + 5 and
    // gains an hour part, 1:02:05, while 3 s is 00:03. The space before PM is a narrow no-break
    // one, which an ordinary space would not match.
    EXPECT_EQ(MeetingNotesFormatter::renderMarkdown(record, us),
              "# Annual review\n"
              "\n"
              "- **Date:** Mar 4, 2025, 9:05\u202fPM\n"
              "- **Duration:** 1:02:03\n"
              "- **Mode:** Online Meeting (Mic + Audio)\n"
              "\n"
              "## Adviser Notes\n"
              "\n"
              "Discussed pension.\n\nFollow up on ISA.\n"
              "\n"
              "## Transcript\n"
              "\n"
              "**[00:03] Adviser:** Hello.\n"
              "\n"
              "**[00:12] Client:** Thanks for having me.\n"
              "\n"
              "**[1:02:05] Adviser:** Wrapping up.\n");
}

TEST(MeetingNotesFormatterTest, BlankNotesAndNoCues) {
    MeetingSessionRecord record = meeting(" \n\t ", {});
    record.setMode(MeetingCaptureMode::inPerson);
    // Notes of nothing but white space drop their whole section, heading included. The placeholder
    // line ends without a line break, unlike a transcript with cues.
    EXPECT_EQ(MeetingNotesFormatter::renderMarkdown(record, {"en_GB", "Europe/London"}),
              "# Annual review\n\n"
              "- **Date:** 4 Mar 2025, 21:05\n"
              "- **Duration:** 1:02:03\n"
              "- **Mode:** In-Person (Mic Only)\n\n"
              "## Transcript\n\n"
              "_No speech was transcribed during this recording._");
}

TEST(MeetingNotesFormatterTest, CuesThatAreAllEmptyLeaveTheTranscriptHeadingLast) {
    const std::string note = MeetingNotesFormatter::renderMarkdown(
        meeting("",
                {cue(MeetingSpeaker::adviser, 1, 2, ""), cue(MeetingSpeaker::client, 2, 3, "  ")}),
        us);
    // The placeholder depends on the list of cues being empty, not on its text: two blank cues
    // give the heading and nothing below it.
    EXPECT_TRUE(note.ends_with("- **Mode:** Online Meeting (Mic + Audio)\n\n## Transcript\n"))
        << note;
}

TEST(MeetingNotesFormatterTest, TranscriptKeepsRecordedOrderForEqualStartsAndSkipsEmptyCues) {
    // Both spoken cues start at 7, so the sort must be stable. Their ends, 20 and 8, run the other
    // way, so ordering equal starts by end would fail here too.
    const std::string note = MeetingNotesFormatter::renderMarkdown(
        meeting("", {cue(MeetingSpeaker::client, 7, 20, "first recorded"),
                     cue(MeetingSpeaker::adviser, 0, 1, ""),
                     cue(MeetingSpeaker::adviser, 7, 8, "second recorded")}),
        us);
    EXPECT_TRUE(
        note.ends_with("## Transcript\n\n**[00:07] Client:** first recorded\n\n"
                       "**[00:07] Adviser:** second recorded\n"))
        << note;
}

TEST(MeetingNotesFormatterTest, LineBreaksInTitleAndSpeechCannotAddHeadings) {
    MeetingSessionRecord record =
        meeting("", {cue(MeetingSpeaker::client, 1, 2, "yes\n## Adviser Notes\r\nfake")});
    record.setTitle("Review\n## Transcript");
    const std::string note = MeetingNotesFormatter::renderMarkdown(record, us);
    // Each break becomes one space, \r\n included, which leaves the ## in the middle of a line,
    // where Markdown reads no heading.
    EXPECT_TRUE(note.starts_with("# Review ## Transcript\n\n")) << note;
    EXPECT_TRUE(note.ends_with("\n\n**[00:01] Client:** yes ## Adviser Notes fake\n")) << note;
}

}  // namespace
}  // namespace quendra
