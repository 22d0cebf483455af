/*
 * Pins the journal that lets a meeting be recovered from disk. A session controller holds the live
 * meeting; begin starts the file with its state, and each sync appends a line with the moment and
 * what changed since. MeetingJournal::recover needs only the path and rebuilds a record from the
 * readable lines. The order matters: begin comes before the syncs, and what changed after the last
 * sync is not in the file. Times are passed in, so the tests run without waiting on a clock.
 */
#include "core/meeting/meeting_journal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/meeting/meeting_notes_formatter.hpp"
#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

using namespace std::chrono;
using testing::TemporaryDirectory;
constexpr MeetingSpeaker adviser = MeetingSpeaker::adviser;
constexpr MeetingSpeaker client = MeetingSpeaker::client;

// This is 09:00 UTC on 4 March 2025, which journal lines spell as 2025-03-04T09:00:00Z.
const system_clock::time_point t0 = sys_days{2025y / March / 4} + 9h;

// Holds a session and a journal on a fresh temporary folder. Most moments are given as offsets
// from t0, so an expected end such as t0 + 7s can be read off the last sync.
class MeetingJournalTest : public ::testing::Test {
  protected:
    // A meeting with every kind of line: title, mode and notes replaced, cues from both
    // speakers, a pause with a partial that becomes a cue.
    void recordMeeting() {
        session.startRecording("Annual review", MeetingCaptureMode::inPerson, t0);
        journal.begin(session, t0);
        session.commitFinalSegment("Good morning.", adviser, 1.0, 2.5, t0 + 3s);
        session.setAdviserNotes("ISA allowance\nPension: £4,000");
        journal.sync(session, t0 + 3s);
        session.setTitle("Smith – annual review");
        session.commitFinalSegment("Hello there.", client, 3.0, 4.0, t0 + 5s);
        // The partial text is not yet a cue; the pause turns it into the third one, and the sync
        // that follows writes it.
        session.updatePartialText("we were talking", adviser);
        session.pauseRecording(t0 + 6s);
        journal.sync(session, t0 + 6s);
        // Nothing changed since the last sync, so this line carries only the moment. It still
        // counts, as it moves the end of an unfinished meeting to t0 + 7s.
        journal.sync(session, t0 + 7s);
    }

    std::string contents() const { return TemporaryDirectory::read(file); }
    // Replaces the whole file byte for byte, which lets a test plant damage.
    void overwrite(const std::string& text) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // Members are built in the order declared: file needs the path of state, and journal needs
    // file, so keep this order.
    TemporaryDirectory state{"quendra-state"};
    // The fixture does not create the quendra folder; begin has to.
    std::filesystem::path file = state.path() / "quendra" / "meeting-journal.jsonl";
    MeetingSessionController session{t0};
    MeetingJournal journal{file};
};

TEST_F(MeetingJournalTest, StoppedMeetingReadsBackAsItsRecord) {
    recordMeeting();
    session.setAdviserNotes("ISA allowance\nPension: £4,000\nCall back");
    const MeetingSessionRecord stopped = *session.stopRecording(t0 + 9s);
    journal.sync(session, t0 + 9s);
    // Edits after the stop are kept, and do not move the end.
    session.setTitle("Smith review");
    journal.sync(session, t0 + 60s);

    const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
    ASSERT_TRUE(recovered);
    // The record from the stop with just the title replaced is the full expectation, so a sync at
    // t0 + 60s that moved the end or dropped a cue would show.
    MeetingSessionRecord expected = stopped;
    expected.setTitle("Smith review");
    EXPECT_EQ(recovered->title(), "Smith review");
    EXPECT_EQ(recovered->mode(), MeetingCaptureMode::inPerson);
    EXPECT_EQ(recovered->startedAt(), t0);
    EXPECT_EQ(recovered->endedAt(), t0 + 9s);
    EXPECT_EQ(recovered->adviserNotes(), expected.adviserNotes());
    ASSERT_EQ(recovered->cues().size(), 3u);
    EXPECT_EQ(recovered->cues(), expected.cues());
    // The partial was "we were talking"; as a cue it has gained a capital and a full stop.
    EXPECT_EQ(recovered->cues()[2].text(), "We were talking.");
}

TEST_F(MeetingJournalTest, OpenMeetingEndsAtTheLastJournalledMoment) {
    recordMeeting();
    // Neither the resume nor the notes below are synced, so the recovered end stays at t0 + 7s and
    // the notes are the earlier ones.
    session.resumeRecording(t0 + 8s);
    session.setAdviserNotes("typed after the last sync");
    const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->endedAt(), t0 + 7s);
    EXPECT_EQ(recovered->title(), "Smith – annual review");
    EXPECT_EQ(recovered->adviserNotes(), "ISA allowance\nPension: £4,000");
    EXPECT_EQ(recovered->cues(), session.cues());
}

TEST_F(MeetingJournalTest, DamagedTailAndLinesGiveBackWhatIsReadable) {
    recordMeeting();
    const std::string whole = contents();
    // The search starts at size - 2 to skip the final line break; it finds the one before, and + 1
    // gives the first byte of the last line.
    const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    // Keeps half of the last line. That line is 40 bytes with its line break, so 20 remain and the
    // tear falls inside the timestamp.
    const std::string cut = whole.substr(0, lastLine + (whole.size() - lastLine) / 2);
    // The last complete line before the cut is the one at t0 + 6 s.
    struct Case {
        const char* name;
        std::string text;
        system_clock::time_point end;
    };
    // Each piece fails in its own way: bytes that are not JSON, a moment that is a number, a title
    // without a moment, an array, 5000 open brackets, and a good moment with a malformed cue. None
    // may change the title or the cues, nor stop the lines after them from being read.
    const std::string garbage =
        "\x01\xff\xfe not json\n{\"at\":42}\n{\"title\":\"no moment\"}\n[1,2]\n" +
        std::string(5000, '[') + "\n{\"at\":\"2025-03-04T09:00:05Z\",\"cue\":{\"id\":1}}\n";
    const std::vector<Case> cases{
        {"torn last line", cut, t0 + 6s},
        {"garbage between the lines", whole.substr(0, lastLine) + garbage + whole.substr(lastLine),
         t0 + 7s},
        {"no final line break", whole.substr(0, whole.size() - 1), t0 + 7s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overwrite(c.text);
        const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(recovered->title(), "Smith – annual review");
        // The session still holds the whole meeting in memory, so it serves as the expected value.
        EXPECT_EQ(recovered->cues(), session.cues());
        EXPECT_EQ(recovered->endedAt(), c.end);
    }
}

TEST_F(MeetingJournalTest, LostFirstLineStillRecoversWithTheFirstMomentAsStart) {
    recordMeeting();
    const std::string whole = contents();
    // The first line is torn inside a key. The rest is taken from its line break onwards, so the
    // second line still starts on its own and stays readable.
    overwrite("{\"at\":\"2025-03-04T09:00:00Z\",\"meet" + whole.substr(whole.find('\n')));
    const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->startedAt(), t0);
    EXPECT_EQ(recovered->cues(), session.cues());
}

TEST_F(MeetingJournalTest, NothingReadableIsNoMeeting) {
    // The last two are valid JSON objects, but without a readable moment they cannot place a
    // meeting in time.
    for (const std::string text :
         {"", "\n\n", "garbage", "{\"title\":\"x\"}\n", "{\"at\":\"yesterday\"}"})
        EXPECT_FALSE(MeetingJournal::read(text)) << text;
    EXPECT_FALSE(MeetingJournal::recover(state.path() / "missing"));
    // A folder or a pipe in its place is not read (the pipe would block the launch).
    std::filesystem::create_directories(file);
    EXPECT_FALSE(MeetingJournal::recover(file));
    const auto pipe = state.path() / "pipe";
    // Asserted, because without the pipe the next check would pass merely for a missing path.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(MeetingJournal::recover(pipe));
}

TEST_F(MeetingJournalTest, BlankTitleRecoversAsTheDefaultTitleOfTheStart) {
    session.startRecording(std::nullopt, std::nullopt, t0);
    // The blank title is set before begin, so it is in the file from the first line and recovery
    // has to replace it.
    session.setTitle("   ");
    journal.begin(session, t0);
    const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->title(), MeetingNotesFormatter::defaultMeetingTitle(t0));
}

TEST_F(MeetingJournalTest, FileAndFolderAreTheUsersAlone) {
    // With no mask the modes below are those the journal itself asks for, not ones narrowed by the
    // environment. The mask belongs to the whole process, so it is put back before the first
    // ASSERT, which could leave the test early.
    const mode_t previous = ::umask(0);
    session.startRecording("Private", std::nullopt, t0);
    journal.begin(session, t0);
    journal.sync(session, t0 + 1s);
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A journal left with a wider mode is narrowed when the next meeting begins.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    journal.begin(session, t0 + 2s);
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Nothing else, such as a helper file, was left beside the folder.
    EXPECT_EQ(state.fileNames(), std::vector<std::string>{"quendra"});
}

TEST_F(MeetingJournalTest, RemoveDeletesItAndLaterSyncsWriteNothing) {
    recordMeeting();
    journal.remove();
    EXPECT_FALSE(std::filesystem::exists(file));
    // A sync must not create the file again, or a removed meeting would come back; only a new
    // begin does that.
    journal.sync(session, t0 + 10s);
    EXPECT_FALSE(std::filesystem::exists(file));
    journal.remove();  // nothing left to remove is no failure
    journal.begin(session, t0 + 11s);
    EXPECT_TRUE(MeetingJournal::recover(file));
}

TEST_F(MeetingJournalTest, EachSyncAddsOnlyWhatChanged) {
    session.startRecording("Review", std::nullopt, t0);
    journal.begin(session, t0);
    // Marks where the first line ends, so that the appended bytes can be compared exactly.
    const std::size_t begun = contents().size();
    journal.sync(session, t0 + 1s);
    const std::string heartbeat = contents().substr(begun);
    EXPECT_EQ(heartbeat, "{\"at\":\"2025-03-04T09:00:01.000000000Z\"}\n");
    // Only the notes changed, so the next line holds them and the moment but no title, mode or
    // cue.
    session.setAdviserNotes("n");
    journal.sync(session, t0 + 2s);
    EXPECT_EQ(contents().substr(begun + heartbeat.size()),
              "{\"adviserNotes\":\"n\",\"at\":\"2025-03-04T09:00:02.000000000Z\"}\n");
}

TEST_F(MeetingJournalTest, LongMeetingWithLongNotesStaysBoundedAndReadable) {
    session.startRecording("Long", std::nullopt, t0);
    journal.begin(session, t0);
    // If each of the 60 syncs wrote the notes in full and nothing were compacted, the notes alone
    // would take 60 * 100,000 + 1,830 = 6,001,830 bytes.
    std::string notes(100'000, 'n');
    for (int second = 1; second <= 60; ++second) {
        notes += 'x';
        session.setAdviserNotes(notes);
        session.commitFinalSegment("word " + std::to_string(second), adviser, std::nullopt,
                                   std::nullopt, t0 + seconds(second));
        journal.sync(session, t0 + seconds(second));
    }
    // Twice the threshold leaves room for the file to grow past it before it is compacted. The
    // checks below then show that compaction lost neither notes, cues nor the last moment.
    EXPECT_LT(std::filesystem::file_size(file), 2 * MeetingJournal::compactionBytes);
    const std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(file);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->adviserNotes(), notes);
    EXPECT_EQ(recovered->cues(), session.cues());
    EXPECT_EQ(recovered->endedAt(), t0 + 60s);
}

}  // namespace
}  // namespace quendra
