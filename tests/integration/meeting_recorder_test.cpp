// The meeting recorder on the real engines: a private PulseAudio server carries a call and
// a microphone, flite speaks into them, PocketSphinx transcribes, and the saved files hold
// what each side said.

#include "core/meeting_recorder_coordinator.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include "platform/pocket_sphinx_transcriber.hpp"
#include "platform/pulse_audio_capture_engine.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/main_context.hpp"
#include "tests/support/pulse_audio_server.hpp"
#include "tests/support/temporary_directory.hpp"
#include "tests/support/word_error_rate.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::PulseAudioServer;

// Drives a MeetingRecorderCoordinator through a start-to-finish run with a real capture engine and
// transcriber, and a fake indicator and timer. The coordinator's callbacks write errors, metered
// speakers and exported paths into fixture members, and the tests wait on those by turning the
// main context. One test plays a synthesised sentence into each side, waits for a telling word in
// that side's cues, then pauses, stops and exports. The other starts without a microphone and
// expects one error and an untouched session. Both tests start the sound server before they build
// the recorder.
constexpr const char* clientSentence = "Let us review your retirement savings plan today.";
// Each sentence has a word the other lacks: "retirement" is only in the client's and "pension"
// only in this one. The tests use them to tell whose speech landed in whose cues.
constexpr const char* adviserSentence = "We should increase your pension contributions.";

class MeetingRecorderTest : public ::testing::Test {
  protected:
    // Called by each test rather than from SetUp, because a test first has to choose the sound
    // server it runs on.
    void makeRecorder() {
        recorder = MeetingRecorderCoordinator::create(
            {audio, *transcriber, indicator, tick, [] { return std::chrono::system_clock::now(); },
             [](const std::string&) {}, downloads.path()});
        recorder->onError = [this](const std::string& message) { errors.push_back(message); };
        // The level itself is dropped. A set keeps one entry per speaker however often levels
        // arrive, so a size of 2 means both sides have been metered.
        recorder->onAudioLevelChanged = [this](MeetingSpeaker speaker, float) {
            metered.insert(speaker);
        };
        recorder->onFileExported = [this](const std::filesystem::path& file) {
            exported.push_back(file);
        };
    }

    // Long enough for the models to load and the speech to end.
    static bool runUntil(const std::function<bool()>& condition) {
        return test::runMainContextUntil(condition, std::chrono::seconds(60));
    }

    // flite's 16 kHz voices; its default 8 kHz voice is hard to recognise after the trip
    // through the sound server.
    static void speak(const std::filesystem::path& file, const std::string& text,
                      const std::string& voice) {
        // GLib takes a non-const argument array, hence the casts; the closing nullptr marks its
        // end.
        gchar* argv[] = {const_cast<gchar*>("flite"),       const_cast<gchar*>("-voice"),
                         const_cast<gchar*>(voice.c_str()), const_cast<gchar*>("-t"),
                         const_cast<gchar*>(text.c_str()),  const_cast<gchar*>("-o"),
                         const_cast<gchar*>(file.c_str()),  nullptr};
        gint status = -1;
        // The ASSERT macros return from the enclosing function, so speak has to return void.
        ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                 nullptr, nullptr, &status, nullptr));
        ASSERT_EQ(status, 0);
    }

    // Everything the speaker said so far, from the committed cues.
    std::string said(MeetingSpeaker speaker) const {
        std::string text;
        // The space after each cue keeps the last word of one from running into the first word of
        // the next.
        for (const TranscriptCue& cue : recorder->session().cues())
            if (cue.speaker() == speaker) text += cue.text() + " ";
        return text;
    }

    // Declared before the indicator and the timer because both are constructed from it.
    CallLog log;
    FakeRecordingIndicator indicator{log};
    FakeRepeatingTimer tick{log};
    testing::TemporaryDirectory downloads{"quendra-downloads"};
    std::unique_ptr<PulseAudioServer> server;
    PulseAudioCaptureEngine audio;
    std::shared_ptr<OnDeviceTranscriber> transcriber =
        makePocketSphinxTranscriber(SpeechEngineKind::streaming, {});
    std::vector<std::string> errors;
    std::set<MeetingSpeaker> metered;
    std::vector<std::filesystem::path> exported;
    // Declared last, so the fixture lets go of it first: its callbacks capture the fixture and
    // write into the members above.
    std::shared_ptr<MeetingRecorderCoordinator> recorder;
};

TEST_F(MeetingRecorderTest, OnlineMeetingTranscribesBothSidesIntoTheSavedFiles) {
    server = std::make_unique<PulseAudioServer>();
    // The clips live in the server's scratch directory, so the server must exist before they are
    // spoken.
    const auto callSpeech = server->scratchDirectory() / "client.wav";
    const auto micSpeech = server->scratchDirectory() / "adviser.wav";
    speak(callSpeech, clientSentence, "rms");
    speak(micSpeech, adviserSentence, "slt");
    makeRecorder();

    recorder->startRecording("Pension review", MeetingCaptureMode::onlineMeeting);
    // Waits for either outcome, so a failed start ends the wait at once and the next assertion can
    // print its reason instead of the wait running out its minute.
    ASSERT_TRUE(
        runUntil([&] { return recorder->session().state().isActive() || !errors.empty(); }));
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Searching backwards from position 0 can match only at the very start: the result is 0 when
    // the label begins with the prefix and npos otherwise.
    EXPECT_EQ(recorder->transcriberStatusLabel().rfind("On-device (", 0), 0u)
        << recorder->transcriberStatusLabel();
    // Null sinks deliver their first audio late; speak once both sides are heard.
    ASSERT_TRUE(runUntil([&] { return metered.size() == 2; }));

    // The client's clip goes to the server's default target and the adviser's to "micfeed"; the
    // recorder has to keep them apart from there.
    const auto call = server->play(callSpeech);
    const auto voice = server->play(micSpeech, "micfeed");
    // Each side's own words reach that side's cues, and only that side's.
    ASSERT_TRUE(runUntil([&] {
        // One word per side is enough, so a misheard word elsewhere in the sentence does not fail
        // the test.
        return said(MeetingSpeaker::client).find("retirement") != std::string::npos &&
               said(MeetingSpeaker::adviser).find("pension") != std::string::npos;
    })) << "client: "
        << said(MeetingSpeaker::client) << "\nadviser: " << said(MeetingSpeaker::adviser);
    EXPECT_EQ(said(MeetingSpeaker::client).find("pension"), std::string::npos);
    EXPECT_EQ(said(MeetingSpeaker::adviser).find("retirement"), std::string::npos);
    // Recognition quality, for the record; the engines' own tests hold it to account.
    std::cout << "word error: client "
              << testing::wordErrorRate(clientSentence, said(MeetingSpeaker::client))
              << ", adviser "
              << testing::wordErrorRate(adviserSentence, said(MeetingSpeaker::adviser)) << '\n';

    // Stopping comes straight after the toggle, so the recording is ended from a pause. The state
    // is read next without turning the main loop, so stopping has to settle it before it returns.
    recorder->togglePauseResume();
    recorder->stopRecording();
    ASSERT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::finished);
    // The order of the two exports fixes the indexes below: 0 is the WebVTT file and 1 the
    // Markdown file.
    recorder->exportWebVTT();
    recorder->exportMarkdown();
    ASSERT_EQ(exported.size(), 2u);
    const std::string vtt = testing::TemporaryDirectory::read(exported[0]);
    // The title given to startRecording becomes the name of the file.
    EXPECT_EQ(exported[0].filename(), "Pension review.vtt");
    // WebVTT marks the speaker of a cue with a voice tag, so each side must appear under its own
    // name.
    EXPECT_NE(vtt.find("<v Client>"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("<v Adviser>"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("retirement"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("pension"), std::string::npos) << vtt;
    const std::string markdown = testing::TemporaryDirectory::read(exported[1]);
    // Matches only the end of a bold label, so whatever stands before the name does not matter.
    EXPECT_NE(markdown.find("Client:** "), std::string::npos) << markdown;
    EXPECT_NE(markdown.find("Adviser:** "), std::string::npos) << markdown;
}

TEST_F(MeetingRecorderTest, InPersonMeetingWithoutAMicrophoneStaysIdleWithTheReason) {
    server = std::make_unique<PulseAudioServer>(
        PulseAudioServer::Options{.microphone = false, .extraCommands = {}});
    makeRecorder();
    // Kept for the comparison at the end, since a successful preparation replaces this label.
    const std::string labelBefore = recorder->transcriberStatusLabel();
    recorder->startRecording(std::nullopt, MeetingCaptureMode::inPerson);
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    // Comparing the whole list also fails if the same problem is reported twice.
    EXPECT_EQ(errors, std::vector<std::string>{
                          AudioCaptureError::noMicrophoneAvailable().errorDescription()});
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::idle);
    // The failure has to come before the indicator or the timer is touched, so there is nothing to
    // undo.
    EXPECT_TRUE(indicator.updates.empty());
    EXPECT_FALSE(tick.running());
    // Preparation itself succeeded, so its label is shown.
    EXPECT_NE(recorder->transcriberStatusLabel(), labelBefore);
}

}  // namespace
}  // namespace quendra
