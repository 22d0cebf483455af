/*
 * Drives a session controller through idle, recording, paused and finished, and checks the clock,
 * the transcript cues and the record it produces. Calls that depend on time take the moment as an
 * argument, so the tests run on made-up times without waiting. Interim text is held per speaker
 * until a final segment clears it, or until a pause or stop turns it into a cue. The record is
 * made at the stop, after that flush, and is carried by the finished state.
 */
#include "core/meeting/meeting_session_controller.hpp"

#include <gtest/gtest.h>

#include "core/meeting/meeting_notes_formatter.hpp"

namespace quendra {
namespace {

using namespace std::chrono;
using State = MeetingRecorderState::Kind;
constexpr MeetingSpeaker adviser = MeetingSpeaker::adviser;
constexpr MeetingSpeaker client = MeetingSpeaker::client;

// Nine in the morning UTC on a fixed day. The tests write other moments as offsets from it, so
// results do not depend on when they run.
const system_clock::time_point t0 = sys_days{2025y / March / 4} + 9h;

class MeetingSessionControllerTest : public ::testing::Test {
  protected:
    // Created an hour before t0, so that creation and start are different moments when a default
    // title is checked.
    MeetingSessionController session{t0 - 1h};

    // ASSERT_TRUE returns from the enclosing function, which must be void, so a failed start is
    // reported but the calling test still runs on. Passing no title and no mode leaves the
    // session's own in place.
    void start() { ASSERT_TRUE(session.startRecording(std::nullopt, std::nullopt, t0)); }
    // The cues as (speaker, start, end, text), the parts a test can predict.
    std::vector<std::tuple<MeetingSpeaker, double, double, std::string>> cueValues() const {
        std::vector<std::tuple<MeetingSpeaker, double, double, std::string>> values;
        for (const TranscriptCue& cue : session.cues())
            values.emplace_back(cue.speaker(), cue.startTime(), cue.endTime(), cue.text());
        return values;
    }
};

TEST_F(MeetingSessionControllerTest, NewSessionIsIdleWithTheDefaultTitleOfItsCreation) {
    EXPECT_EQ(session.state(), MeetingRecorderState::idle());
    EXPECT_FALSE(session.state().isActive());
    EXPECT_EQ(session.title(), MeetingNotesFormatter::defaultMeetingTitle(t0 - 1h));
    EXPECT_EQ(session.mode(), MeetingCaptureMode::onlineMeeting);
    EXPECT_EQ(session.adviserNotes(), "");
    EXPECT_FALSE(session.startedAt());
    // Without a start there is no stretch to measure, so the answer is 0 although t0 is an hour
    // past creation.
    EXPECT_EQ(session.elapsedSeconds(t0), 0);
}

// Two durations are kept apart: elapsedSeconds adds up the running stretches, while the record's
// duration is stop minus start, pauses included. Here 10 s run, 50 s are paused and 5 s run, so
// the running clock comes to 15 by the stop but the record says 65.
TEST_F(MeetingSessionControllerTest, ClockCountsOnlyUnpausedTimeAndRecordSpansWallClock) {
    start();
    EXPECT_EQ(session.elapsedSeconds(t0 + 4s), 4);
    ASSERT_TRUE(session.pauseRecording(t0 + 10s));
    EXPECT_EQ(session.elapsedSeconds(t0 + 30s), 10);
    ASSERT_TRUE(session.resumeRecording(t0 + 60s));
    // The 10 s saved at the pause plus 4.5 s since the resume at 60.
    EXPECT_EQ(session.elapsedSeconds(t0 + 64500ms), 14.5);
    session.commitFinalSegment("closing remarks", adviser, std::nullopt, std::nullopt, t0 + 64s);
    const std::optional<MeetingSessionRecord> record = session.stopRecording(t0 + 65s);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->durationSeconds(), 65);
    EXPECT_EQ(record->startedAt(), t0);
    EXPECT_EQ(record->endedAt(), t0 + 65s);
    // Cue times follow the unpaused clock: at t0 + 64s it reads 14, which becomes the end, and
    // with no start given the cue begins 3 s earlier. The text gains a capital and a full stop.
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(cueValues(), (decltype(cueValues()){{adviser, 11, 14, "Closing remarks."}}));
    EXPECT_EQ(session.state(), MeetingRecorderState::finished(*record));
    // Once finished, the clock gives the record's wall-clock duration and no longer follows the
    // time passed in.
    EXPECT_EQ(session.elapsedSeconds(t0 + 1h), 65);
}

// A stretch that comes out negative counts as zero, both when it is read and when a pause closes
// it. After the resume at 20, reading at 15 gives 10 + 0, and pausing at 5 adds nothing instead of
// taking 15 off the 10 already saved.
TEST_F(MeetingSessionControllerTest, ClockThatMovedBackwardsGivesTheAccumulatedTime) {
    start();
    ASSERT_TRUE(session.pauseRecording(t0 + 10s));
    ASSERT_TRUE(session.resumeRecording(t0 + 20s));
    EXPECT_EQ(session.elapsedSeconds(t0 + 15s), 10);
    ASSERT_TRUE(session.pauseRecording(t0 + 5s));
    EXPECT_EQ(session.elapsedSeconds(t0 + 30s), 10);
}

// Shows how missing or odd times are settled. A missing end is the clock's reading, a missing
// start lies 3 s before the end, and a start below zero becomes 0, as for "early", where 1.2 - 3
// is negative.
TEST_F(MeetingSessionControllerTest, FinalSegmentTimes) {
    start();
    session.commitFinalSegment("early", adviser, std::nullopt, std::nullopt, t0 + 1200ms);
    session.commitFinalSegment("later", client, std::nullopt, std::nullopt, t0 + 10s);
    // 4.0 to 4.1 lasts a tenth of a second, so the end moves out to 4.5, half a second after the
    // start. The cue still follows the one that begins at 7: cues keep the order of their commits,
    // not of their times.
    session.commitFinalSegment("brief", adviser, 4.0, 4.1, t0 + 11s);
    session.commitFinalSegment("given end", client, std::nullopt, 8.0, t0 + 11s);
    // Both times are raised to 0, which leaves a cue of no length. From -2 to -1 is already longer
    // than half a second, and the minimum is not applied again after the times are raised.
    session.commitFinalSegment("before start", client, -2.0, -1.0, t0 + 11s);
    EXPECT_EQ(cueValues(), (decltype(cueValues()){{adviser, 0, 1.2, "Early."},
                                                  {client, 7, 10, "Later."},
                                                  {adviser, 4, 4.5, "Brief."},
                                                  {client, 5, 8, "Given end."},
                                                  {client, 0, 0, "Before start."}}));
}

// A blank update erases the speaker's entry instead of storing an empty string, so a missing key
// means nothing is pending. The other speaker's text is left alone.
TEST_F(MeetingSessionControllerTest, PartialsAreTrimmedAndBlankOnesRemoved) {
    start();
    session.updatePartialText("  so we  \n", client);
    session.updatePartialText("right", adviser);
    EXPECT_EQ(session.partialTextBySpeaker(),
              (std::map<MeetingSpeaker, std::string>{{adviser, "right"}, {client, "so we"}}));
    session.updatePartialText(" \n", client);
    EXPECT_EQ(session.partialTextBySpeaker(),
              (std::map<MeetingSpeaker, std::string>{{adviser, "right"}}));
}

// A final segment ends its speaker's interim text even when it yields no cue. If "so we" stayed
// behind, a later pause or stop would commit it as a cue.
TEST_F(MeetingSessionControllerTest, FinalSegmentClearsThePartialEvenWhenBlank) {
    start();
    session.updatePartialText("so we", client);
    session.updatePartialText("right", adviser);
    session.commitFinalSegment("   ", client, std::nullopt, std::nullopt, t0 + 5s);
    EXPECT_TRUE(session.cues().empty());
    EXPECT_EQ(session.partialTextBySpeaker(),
              (std::map<MeetingSpeaker, std::string>{{adviser, "right"}}));
}

// The client's text arrives first, which shows that the flush goes by speaker and not by arrival.
// Both cues end at the clock's 20 and begin 3 s earlier.
TEST_F(MeetingSessionControllerTest, StopCommitsPendingPartialsAdviserFirst) {
    start();
    session.updatePartialText("client words", client);
    session.updatePartialText("adviser words", adviser);
    ASSERT_TRUE(session.stopRecording(t0 + 20s));
    EXPECT_EQ(cueValues(), (decltype(cueValues()){{adviser, 17, 20, "Adviser words."},
                                                  {client, 17, 20, "Client words."}}));
    EXPECT_TRUE(session.partialTextBySpeaker().empty());
    // The record must hold the flushed cues too, so the flush has to come before the record is
    // built.
    EXPECT_EQ(session.state().record()->cues(), session.cues());
}

// A pause flushes pending text just as a stop does. At 0.2 s a start 3 s back is held to 0, and 0
// to 0.2 is then stretched to 0.5, so a cue may end later than the clock reads.
TEST_F(MeetingSessionControllerTest, PartialFlushedEarlyLastsHalfASecond) {
    start();
    session.updatePartialText("hi", client);
    ASSERT_TRUE(session.pauseRecording(t0 + 200ms));
    EXPECT_EQ(cueValues(), (decltype(cueValues()){{client, 0, 0.5, "Hi."}}));
}

TEST_F(MeetingSessionControllerTest, WhilePausedPartialsAreIgnoredAndFinalsCommitted) {
    start();
    ASSERT_TRUE(session.pauseRecording(t0 + 10s));
    session.updatePartialText("ignored", adviser);
    EXPECT_TRUE(session.partialTextBySpeaker().empty());
    // This final comes 30 s into the pause, but the clock stands at 10, so the cue runs from 7 to
    // 10. Accepting it keeps speech from before the pause whose result arrives late.
    session.commitFinalSegment("late result", adviser, std::nullopt, std::nullopt, t0 + 40s);
    EXPECT_EQ(cueValues(), (decltype(cueValues()){{adviser, 7, 10, "Late result."}}));
}

// Idle and finished both ignore text without an error. After the stop the record is already made,
// so taking another cue would leave the session's cues different from the record's.
TEST_F(MeetingSessionControllerTest, NothingIsTakenOutsideAMeeting) {
    session.updatePartialText("idle", adviser);
    session.commitFinalSegment("idle", adviser, std::nullopt, std::nullopt, t0);
    EXPECT_TRUE(session.cues().empty());
    EXPECT_TRUE(session.partialTextBySpeaker().empty());
    start();
    ASSERT_TRUE(session.stopRecording(t0 + 5s));
    session.commitFinalSegment("after stop", adviser, std::nullopt, std::nullopt, t0 + 6s);
    session.updatePartialText("after stop", adviser);
    EXPECT_TRUE(session.cues().empty());
    EXPECT_TRUE(session.partialTextBySpeaker().empty());
}

// A refused call returns false or an empty optional and must leave no trace. The refused starts
// ask for another mode and a later moment, so the checks on mode and startedAt would reveal a
// start that was half carried out.
TEST_F(MeetingSessionControllerTest, OperationsThatDoNotFitTheStateChangeNothing) {
    EXPECT_FALSE(session.pauseRecording(t0));
    EXPECT_FALSE(session.resumeRecording(t0));
    EXPECT_FALSE(session.stopRecording(t0));
    EXPECT_EQ(session.state(), MeetingRecorderState::idle());

    start();
    EXPECT_FALSE(session.resumeRecording(t0 + 1s));
    EXPECT_FALSE(session.startRecording("Other", MeetingCaptureMode::inPerson, t0 + 1s));
    ASSERT_TRUE(session.pauseRecording(t0 + 2s));
    EXPECT_FALSE(session.pauseRecording(t0 + 3s));
    EXPECT_FALSE(session.startRecording("Other", MeetingCaptureMode::inPerson, t0 + 3s));
    EXPECT_EQ(session.state().kind(), State::paused);
    EXPECT_EQ(session.mode(), MeetingCaptureMode::onlineMeeting);
    EXPECT_EQ(session.startedAt(), t0);
    EXPECT_EQ(session.elapsedSeconds(t0 + 9s), 2);

    // A paused meeting can be stopped directly, with no resume first.
    const std::optional<MeetingSessionRecord> record = session.stopRecording(t0 + 4s);
    ASSERT_TRUE(record);
    EXPECT_FALSE(session.stopRecording(t0 + 5s));
    EXPECT_FALSE(session.pauseRecording(t0 + 5s));
    EXPECT_FALSE(session.resumeRecording(t0 + 5s));
    EXPECT_EQ(session.state(), MeetingRecorderState::finished(*record));
}

// A title given at the start is trimmed and wins if anything is left. Otherwise the session's own
// title stays, and if that is blank too, the default for the start time takes over. An omitted
// mode keeps the last one, here inPerson from the first recording into the second.
TEST_F(MeetingSessionControllerTest, StartTitleRules) {
    session.setTitle("Kept title");
    ASSERT_TRUE(session.startRecording("  \n ", MeetingCaptureMode::inPerson, t0));
    EXPECT_EQ(session.title(), "Kept title");
    EXPECT_EQ(session.mode(), MeetingCaptureMode::inPerson);
    ASSERT_TRUE(session.stopRecording(t0 + 1s));

    session.setTitle(" \t");
    ASSERT_TRUE(session.startRecording("   ", std::nullopt, t0 + 1h));
    EXPECT_EQ(session.title(), MeetingNotesFormatter::defaultMeetingTitle(t0 + 1h));
    EXPECT_EQ(session.mode(), MeetingCaptureMode::inPerson);
    ASSERT_TRUE(session.stopRecording(t0 + 2h));

    ASSERT_TRUE(session.startRecording("  Pension review \n", std::nullopt, t0 + 3h));
    EXPECT_EQ(session.title(), "Pension review");
}

// The default comes from t0, not from the stop three hours later. It goes into the record alone:
// the session keeps its blank title, and the notes are passed on untrimmed.
TEST_F(MeetingSessionControllerTest, StopWithABlankTitleUsesTheDefaultTitleOfTheStart) {
    start();
    session.setTitle("   ");
    session.setAdviserNotes("  raw notes\n");
    const std::optional<MeetingSessionRecord> record = session.stopRecording(t0 + 3h);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title(), MeetingNotesFormatter::defaultMeetingTitle(t0));
    EXPECT_EQ(record->adviserNotes(), "  raw notes\n");
    EXPECT_EQ(record->mode(), MeetingCaptureMode::onlineMeeting);
    EXPECT_EQ(session.title(), "   ");
}

// A finished session can start again without a reset. Title and notes carry over, while the cues,
// the start time and the clock begin afresh.
TEST_F(MeetingSessionControllerTest, StartingAgainFromFinishedKeepsTitleAndNotesAndClearsCues) {
    session.setTitle("Review");
    start();
    session.setAdviserNotes("notes");
    session.commitFinalSegment("hello", adviser, std::nullopt, std::nullopt, t0 + 5s);
    const std::optional<MeetingSessionRecord> first = session.stopRecording(t0 + 10s);
    ASSERT_TRUE(first);
    EXPECT_EQ(session.cues().size(), 1u);
    ASSERT_TRUE(session.startRecording(std::nullopt, std::nullopt, t0 + 1h));
    EXPECT_EQ(session.state(), MeetingRecorderState::recording());
    EXPECT_EQ(session.title(), "Review");
    EXPECT_EQ(session.adviserNotes(), "notes");
    EXPECT_TRUE(session.cues().empty());
    EXPECT_EQ(session.startedAt(), t0 + 1h);
    EXPECT_EQ(session.elapsedSeconds(t0 + 1h + 2s), 2);
    const std::optional<MeetingSessionRecord> second = session.stopRecording(t0 + 1h + 5s);
    ASSERT_TRUE(second);
    // Each recording gets an id of its own, which tells the two records apart although they share
    // a title.
    EXPECT_NE(second->id(), first->id());
}

// The reset comes in the middle of a recording, with a cue committed and a partial pending, so it
// has to drop both without a stop beforehand.
TEST_F(MeetingSessionControllerTest, ResetClearsTheMeetingButKeepsTheMode) {
    session.setMode(MeetingCaptureMode::inPerson);
    session.setTitle("Review");
    start();
    session.setAdviserNotes("notes");
    session.updatePartialText("pending", client);
    session.commitFinalSegment("hello", adviser, std::nullopt, std::nullopt, t0 + 5s);
    session.resetForNewMeeting(t0 + 2h);
    EXPECT_EQ(session.state(), MeetingRecorderState::idle());
    EXPECT_EQ(session.title(), MeetingNotesFormatter::defaultMeetingTitle(t0 + 2h));
    EXPECT_EQ(session.adviserNotes(), "");
    EXPECT_FALSE(session.startedAt());
    EXPECT_TRUE(session.cues().empty());
    EXPECT_TRUE(session.partialTextBySpeaker().empty());
    EXPECT_EQ(session.mode(), MeetingCaptureMode::inPerson);
    EXPECT_EQ(session.elapsedSeconds(t0 + 3h), 0);
    // No stretch is left open: a new recording's clock starts from nothing.
    ASSERT_TRUE(session.startRecording(std::nullopt, std::nullopt, t0 + 3h));
    EXPECT_EQ(session.elapsedSeconds(t0 + 3h + 1s), 1);
}

// Finished states are equal when their records are. The copy keeps the id and differs in its
// title, so comparing ids alone would not be enough.
TEST(MeetingRecorderStateTest, EqualityAndActivity) {
    const MeetingSessionRecord record(Uuid::random(), "T", MeetingCaptureMode::inPerson, t0, t0, "",
                                      {});
    MeetingSessionRecord other = record;
    other.setTitle("U");
    EXPECT_EQ(MeetingRecorderState::finished(record), MeetingRecorderState::finished(record));
    EXPECT_NE(MeetingRecorderState::finished(record), MeetingRecorderState::finished(other));
    EXPECT_NE(MeetingRecorderState::recording(), MeetingRecorderState::paused());
    EXPECT_TRUE(MeetingRecorderState::recording().isActive());
    EXPECT_TRUE(MeetingRecorderState::paused().isActive());
    EXPECT_FALSE(MeetingRecorderState::idle().isActive());
    EXPECT_FALSE(MeetingRecorderState::finished(record).isActive());
    EXPECT_FALSE(MeetingRecorderState::paused().record());
}

}  // namespace
}  // namespace quendra
