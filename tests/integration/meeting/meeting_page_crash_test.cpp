// A meeting recorded while the web application's page crashes: the application controller
// in the real browser engine on the demo, with its real recorder on a private sound
// server, flite speaking and PocketSphinx transcribing. The window shows its crash screen;
// the meeting goes on and keeps every word, before and after.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application/app_delegate.hpp"
#include "app/browser/download_manager.hpp"
#include "core/base/unicode_text.hpp"
#include "support/demo_server_process.hpp"
#include "support/main_context.hpp"
#include "support/pulse_audio_server.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::PulseAudioServer;

class MeetingPageCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(demo.port(), 0) << demo.firstLine();
        PulseAudioServer::writeSpeech(callSpeech,
                                      "Let us review your retirement savings plan today.", "rms");
        PulseAudioServer::writeSpeech(micSpeech, "We should increase your pension contributions.",
                                      "slt");
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(
            g_application_register(G_APPLICATION(app->application()->gobj()), nullptr, nullptr));
        app->launch(*Url::parse(demo.url(test::appHost, "/")));
    }

    void TearDown() override {
        if (!app) return;
        for (const auto& window : std::vector(app->windowControllers())) window->close();
        test::runMainContextUntil([] { return false; }, 200ms);
    }

    // In lower case: a cue starts with a capital, whichever word the recogniser heard first.
    std::string said(MeetingSpeaker speaker) const {
        std::string text;
        for (const TranscriptCue& cue : app->meetingRecorder().session().cues())
            if (cue.speaker() == speaker) text += cue.text() + " ";
        return unicode_text::lowercased(text);
    }
    // Plays the speech into a side until its word is in that side's cues: a null sink's
    // capture starts late, so the first playing may go unheard.
    bool speakUntilHeard(const std::filesystem::path& speech, const std::string& sink,
                         MeetingSpeaker speaker, const std::string& word) {
        const auto heard = [&] { return said(speaker).find(word) != std::string::npos; };
        for (int attempt = 0; attempt < 4 && !heard(); ++attempt) {
            const auto playing = server.play(speech, sink);
            test::runMainContextUntil([&] { return heard() || playing->hasFinished(); }, 30s);
            // The last words of the playing may still be on their way.
            test::runMainContextUntil(heard, 5s);
        }
        return heard();
    }

    PulseAudioServer server;
    std::filesystem::path callSpeech = server.scratchDirectory() / "client.wav";
    std::filesystem::path micSpeech = server.scratchDirectory() / "adviser.wav";
    test::DemoServerProcess demo;
    std::shared_ptr<AppDelegate> app;
};

TEST_F(MeetingPageCrashTest, TheMeetingGoesOnAndKeepsEveryWordWhenThePageCrashes) {
    BrowserWindowController& window = *app->windowControllers().front();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !window.webView().isLoading(); }, 30s));
    MeetingRecorderCoordinator& recorder = app->meetingRecorder();
    recorder.startRecording("Page crash", MeetingCaptureMode::onlineMeeting);
    ASSERT_TRUE(
        test::runMainContextUntil([&] { return recorder.session().state().isActive(); }, 60s));
    ASSERT_TRUE(speakUntilHeard(callSpeech, "", MeetingSpeaker::client, "retirement"))
        << said(MeetingSpeaker::client);

    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(window.webView().widget().gobj()));
    ASSERT_TRUE(test::runMainContextUntil([&] { return window.isShowingOfflineView(); }));
    EXPECT_EQ(recorder.session().state().kind(), MeetingRecorderState::Kind::recording);
    EXPECT_NE(said(MeetingSpeaker::client).find("retirement"), std::string::npos);

    // Words said after the crash are recorded too.
    ASSERT_TRUE(speakUntilHeard(micSpeech, "micfeed", MeetingSpeaker::adviser, "pension"))
        << said(MeetingSpeaker::adviser);
    recorder.stopRecording();
    recorder.exportMarkdown();
    const auto note = DownloadManager::userDownloadsDirectory() / "Page crash.md";
    ASSERT_TRUE(test::runMainContextUntil([&] { return std::filesystem::exists(note); }));
    std::ifstream file(note);
    const std::string text = unicode_text::lowercased(
        std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    EXPECT_NE(text.find("retirement"), std::string::npos) << text;
    EXPECT_NE(text.find("pension"), std::string::npos) << text;
}

}  // namespace
}  // namespace quendra
