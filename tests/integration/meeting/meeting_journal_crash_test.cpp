/*
 * Kills a helper process in the middle of recording a meeting and checks what a new coordinator
 * recovers from the journal it left behind. The helper reports its progress through a pipe, and
 * the test waits for 25 utterances before sending SIGKILL. The recovery then runs in the test
 * process, with fake audio and speech engines, on the same journal path. The helper must be dead
 * before the journal is read, which kill ensures by waiting for it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/meeting/meeting_journal.hpp"
#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

// The helper process, recording a meeting into `journal`, with its stdout to read.
class JournallingProcess {
  public:
    // The parent closes its copy of the write end after the fork. If it stayed open, fgets would
    // wait forever once the helper had died, because the pipe would not report its end.
    explicit JournallingProcess(const std::filesystem::path& journal) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(QUENDRA_JOURNALLING_MEETING_HELPER, QUENDRA_JOURNALLING_MEETING_HELPER,
                    journal.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~JournallingProcess() {
        kill();
        if (output_) std::fclose(output_);
    }

    // The number of utterances the helper reports journalled, once it reaches `count`; 0 if
    // it ended before.
    int waitForSyncs(int count) {
        char line[64];
        int reported = 0;
        // Each line starts with the running count. fgets blocks until a line comes or the helper's
        // end of the pipe closes.
        while (reported < count && std::fgets(line, sizeof line, output_))
            reported = std::stoi(line);
        return reported;
    }

    // SIGKILL: no handler, no destructor, no flush runs in the helper.
    int kill() {
        // Makes a second call harmless, as when the destructor follows a test that has already
        // killed the helper. A pid of 0 or -1 must not reach ::kill, which would signal a whole
        // group of processes.
        if (pid_ <= 0) return 0;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

  private:
    pid_t pid_ = 0;
    std::FILE* output_ = nullptr;
};

TEST(MeetingJournalAfterKill, NextLaunchGivesBackTheMeetingUpToTheLastSync) {
    testing::TemporaryDirectory state{"quendra-state"};
    const auto journal = state.path() / "quendra" / "meeting-journal.jsonl";
    JournallingProcess helper(journal);
    const int synced = helper.waitForSyncs(25);
    ASSERT_EQ(synced, 25);
    const int status = helper.kill();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    CallLog log;
    FakeAudioCapture capture{log};
    auto transcriber = OnDeviceTranscriber::create(
        SpeechEngineKind::streaming, [&log] { return std::make_unique<FakeSpeechEngine>(log); },
        [&log] { return std::make_unique<FakeSpeechEngine>(log); });
    FakeRecordingIndicator indicator{log};
    FakeRepeatingTimer timer{log};
    // Taken before the recovery, so the later check on endedAt shows that the meeting's end comes
    // from the recording and not from the moment it was recovered.
    const auto launchedAt = std::chrono::system_clock::now();
    auto coordinator = MeetingRecorderCoordinator::create(
        {capture, *transcriber, indicator, timer, [] { return std::chrono::system_clock::now(); },
         [](const std::string&) {}, state.path(), AtomicTextFileWriter::write, journal});
    std::vector<std::string> notices;
    // Set before the recovery starts, so that the notice it raises is caught.
    coordinator->onNotice = [&notices](const std::string& text, bool) { notices.push_back(text); };
    ASSERT_TRUE(coordinator->recoverUnfinishedMeeting());

    const std::optional<MeetingSessionRecord>& record = coordinator->session().state().record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title(), "Crash review");
    // Everything reported as synced is there; at most the utterance after it is too. Then
    // the sentence the next speaker was in the middle of, as far as it had been heard.
    const std::vector<TranscriptCue>& cues = record->cues();
    // With 25 synced there are 26 or 27 cues: 25 or 26 finished utterances and the unfinished one
    // at the end.
    ASSERT_GE(cues.size(), static_cast<std::size_t>(synced) + 1);
    ASSERT_LE(cues.size(), static_cast<std::size_t>(synced) + 2);
    const std::size_t committed = cues.size() - 1;
    // Speakers alternate from utterance 1, the adviser's, so odd numbers are the adviser and even
    // ones the client.
    const auto speakerOf = [](std::size_t n) {
        return n % 2 ? MeetingSpeaker::adviser : MeetingSpeaker::client;
    };
    for (std::size_t i = 0; i < committed; ++i) {
        EXPECT_EQ(cues[i].text(), "Utterance " + std::to_string(i + 1) + ".");
        EXPECT_EQ(cues[i].speaker(), speakerOf(i + 1));
    }
    EXPECT_EQ(cues.back().text(), "utterance " + std::to_string(committed + 1) + " still being heard");
    EXPECT_EQ(cues.back().speaker(), speakerOf(committed + 1));
    EXPECT_EQ(record->adviserNotes().rfind("Notes up to ", 0), 0u);
    // "Notes up to " is 12 characters long, so the number starts at index 12.
    EXPECT_GE(std::stoi(record->adviserNotes().substr(12)), synced);
    EXPECT_LE(record->startedAt(), record->endedAt());
    EXPECT_LE(record->endedAt(), launchedAt);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Recovered an unfinished meeting from ", 0), 0u);
}

}  // namespace
}  // namespace quendra
