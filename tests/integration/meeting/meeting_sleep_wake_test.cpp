// A meeting recorded across the machine's sleep: logind announces sleep and wake on the
// test's private bus, the real sound server carries the call and the microphone, flite
// speaks and PocketSphinx transcribes. After the wake the meeting goes on recording, or
// the Adviser is told that nothing is being recorded; what was said before is never lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "platform/security/session_events.hpp"
#include "tests/support/bus_signal_peer.hpp"
#include "tests/support/recording_meeting_fixture.hpp"

namespace quendra {
namespace {

using test::PulseAudioServer;

const std::string captureStopped(AudioCaptureInterruption::captureStoppedNotice);

class MeetingSleepWakeTest : public test::RecordingMeetingFixture {
  protected:
    void SetUp() override {
        ASSERT_FALSE(test::privateBusAddress().empty());
        ASSERT_TRUE(logind.own("org.freedesktop.login1"));
        // As the application controller wires them.
        events.onSleepOrLock = [this] { ++sleeps; };
        events.onWake = [this] {
            ++wakes;
            if (recorder) recorder->systemDidWake();
        };
        events.start();
        server = std::make_unique<PulseAudioServer>();
        writeSentences();
        makeRecorder();
        startOnlineMeeting();
        speakBothSides();
        before = recorder->session().cues();
    }

    void sleep() {
        logind.prepareForSleep(true);
        ASSERT_TRUE(runUntil([&] { return sleeps == 1; }));
    }
    void wake() {
        logind.prepareForSleep(false);
        ASSERT_TRUE(runUntil([&] { return wakes == 1; }));
    }

    // What was committed before the sleep is still there, in order, at the front.
    void expectEarlierCuesKept() const {
        const std::vector<TranscriptCue>& now = recorder->session().cues();
        ASSERT_GE(now.size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin()));
    }

    test::BusSignalPeer logind;
    SessionEvents events{test::privateBusAddress(), test::privateBusAddress()};
    int sleeps = 0;
    int wakes = 0;
    std::vector<TranscriptCue> before;
};

TEST_F(MeetingSleepWakeTest, WithTheSoundServerStillThereTheMeetingRecordsOnAfterTheWake) {
    sleep();
    wake();
    // Both sides heard once more, after the wake.
    speakBothSides(2);
    EXPECT_TRUE(notices.empty()) << notices.front();
    expectEarlierCuesKept();
}

TEST_F(MeetingSleepWakeTest, ASoundServerRestartedDuringTheSleepIsTakenUpAtTheWake) {
    sleep();
    // The desktop's sound service restarts around a suspend; the old one's streams end.
    server.reset();
    ASSERT_TRUE(runUntil([&] { return captureHasStopped(); }));
    server = std::make_unique<PulseAudioServer>();
    wake();
    // The notice goes once both sources record again, and both sides are heard.
    ASSERT_TRUE(runUntil([&] { return !notices.empty() && notices.back().empty(); }));
    speakBothSides(2);
    expectEarlierCuesKept();
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::recording);
}

TEST_F(MeetingSleepWakeTest, NoSoundServerAtTheWakeSaysCaptureStoppedAndKeepsTheMeeting) {
    sleep();
    ASSERT_EQ(::kill(server->pid(), SIGKILL), 0);
    ASSERT_TRUE(runUntil([&] { return captureHasStopped(); }));
    const std::size_t told = notices.size();
    wake();
    // The attempt to take the sources up again fails; the Adviser is told again.
    ASSERT_TRUE(runUntil([&] { return notices.size() > told; }));
    EXPECT_EQ(notices.back(), captureStopped);
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::recording);
    expectEarlierCuesKept();

    recorder->stopRecording();
    const std::optional<MeetingSessionRecord>& record = recorder->session().state().record();
    ASSERT_TRUE(record);
    ASSERT_GE(record->cues().size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), record->cues().begin()));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace quendra
