// The meeting recorder on the real engines: a private PulseAudio server carries a call and
// a microphone, flite speaks into them, PocketSphinx transcribes, and the saved files hold
// what each side said.

#include "core/meeting/meeting_recorder_coordinator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>

#include "core/base/unicode_text.hpp"
#include "tests/support/recording_meeting_fixture.hpp"
#include "tests/support/word_error_rate.hpp"

namespace quendra {
namespace {

using test::PulseAudioServer;

// Adds nothing of its own. The recorder, the notices, errors and exported lists and the speaking
// helpers all come from the shared fixture.
class MeetingRecorderTest : public test::RecordingMeetingFixture {};

TEST_F(MeetingRecorderTest, OnlineMeetingTranscribesBothSidesIntoTheSavedFiles) {
    server = std::make_unique<PulseAudioServer>();
    writeSentences();
    makeRecorder();

    startOnlineMeeting();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: "On-device (en-US)" passes, and the same words later in the label do not.
    EXPECT_EQ(recorder->transcriberStatusLabel().rfind("On-device (", 0), 0u)
        << recorder->transcriberStatusLabel();
    // Each side's own words reach that side's cues, and only that side's.
    speakBothSides();
    EXPECT_EQ(said(MeetingSpeaker::client).find("pension"), std::string::npos);
    EXPECT_EQ(said(MeetingSpeaker::adviser).find("retirement"), std::string::npos);
    // Recognition quality, for the record; the engines' own tests hold it to account.
    std::cout << "word error: client "
              << testing::wordErrorRate(clientSentence, said(MeetingSpeaker::client))
              << ", adviser "
              << testing::wordErrorRate(adviserSentence, said(MeetingSpeaker::adviser)) << '\n';

    // The toggle comes straight before the stop, so the meeting is ended from the toggled state
    // and must still reach finished.
    recorder->togglePauseResume();
    recorder->stopRecording();
    ASSERT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::finished);
    recorder->exportWebVTT();
    recorder->exportMarkdown();
    // The entries follow the order of the export calls, WebVTT first and Markdown second. The
    // count is asserted because both indexes are read below.
    ASSERT_EQ(exported.size(), 2u);
    const std::string vtt = testing::TemporaryDirectory::read(exported[0]);
    EXPECT_EQ(exported[0].filename(), "Pension review.vtt");
    EXPECT_NE(vtt.find("<v Client>"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("<v Adviser>"), std::string::npos) << vtt;
    // Lowercased first, so the check depends on the word and not on how the transcript capitalises
    // it.
    EXPECT_NE(unicode_text::lowercased(vtt).find("retirement"), std::string::npos) << vtt;
    EXPECT_NE(unicode_text::lowercased(vtt).find("pension"), std::string::npos) << vtt;
    const std::string markdown = testing::TemporaryDirectory::read(exported[1]);
    EXPECT_NE(markdown.find("Client:** "), std::string::npos) << markdown;
    EXPECT_NE(markdown.find("Adviser:** "), std::string::npos) << markdown;
}

TEST_F(MeetingRecorderTest, TheSoundServerKilledMidMeetingKeepsTheCuesAndSaysCaptureStopped) {
    server = std::make_unique<PulseAudioServer>();
    writeSentences();
    makeRecorder();
    startOnlineMeeting();
    speakBothSides();
    // A copy, because the session's own list may still grow while the main loop runs below.
    const std::vector<TranscriptCue> before = recorder->session().cues();

    // SIGKILL cannot be caught, so the server gets no chance to close its streams in order. A
    // result of 0 only says the signal was sent, hence the wait that follows.
    ASSERT_EQ(::kill(server->pid(), SIGKILL), 0);
    ASSERT_TRUE(runUntil([&] { return captureHasStopped(); })) << ::testing::PrintToString(notices);
    // Both meters must drop to zero and not freeze at the last level heard.
    EXPECT_EQ(lastLevel(MeetingSpeaker::adviser), 0.0f);
    EXPECT_EQ(lastLevel(MeetingSpeaker::client), 0.0f);
    // The meeting stays open and keeps what it had.
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::recording);
    const std::vector<TranscriptCue>& after = recorder->session().cues();
    // Must come before the comparison: std::equal takes its length from the first range and would
    // read past the end of a shorter second one.
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

    recorder->stopRecording();
    recorder->exportWebVTT();
    ASSERT_EQ(exported.size(), 1u);
    const std::string vtt =
        unicode_text::lowercased(testing::TemporaryDirectory::read(exported[0]));
    EXPECT_NE(vtt.find("retirement"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("pension"), std::string::npos) << vtt;
    // Losing the sound server is told through the notices; the error list stays empty even after
    // stopping and exporting.
    EXPECT_TRUE(errors.empty());
}

TEST_F(MeetingRecorderTest, InPersonMeetingWithoutAMicrophoneStaysIdleWithTheReason) {
    server = std::make_unique<PulseAudioServer>(
        PulseAudioServer::Options{.microphone = false, .extraCommands = {}});
    makeRecorder();
    // Read before the start, so that the last check can tell whether preparation changed it.
    const std::string labelBefore = recorder->transcriberStatusLabel();
    recorder->startRecording(std::nullopt, MeetingCaptureMode::inPerson);
    // The failure arrives through the main loop, not from startRecording itself.
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    // Comparing the whole list also proves that the reason is reported exactly once.
    EXPECT_EQ(errors, std::vector<std::string>{
                          AudioCaptureError::noMicrophoneAvailable().errorDescription()});
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::idle);
    // No indicator update and no running tick: the failed start never got as far as showing an
    // open meeting.
    EXPECT_TRUE(indicator.updates.empty());
    EXPECT_FALSE(tick.running());
    // Preparation itself succeeded, so its label is shown.
    EXPECT_NE(recorder->transcriberStatusLabel(), labelBefore);
}

}  // namespace
}  // namespace quendra
