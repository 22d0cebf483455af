// The app on a Wayland compositor: the page loads, a tab opens and signs in, a meeting with
// speech is recorded and saved, and the lock covers the window until the Adviser's password
// lifts it. Driven only through the app's actions, the accessibility bus and the demo's
// switches.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/base/unicode_text.hpp"
#include "tests/e2e/wayland/wayland_e2e_test.hpp"
#include "tests/support/pam_matrix_stack.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra::test {
namespace {

constexpr const char* kPassword = "correct-horse-battery";

class WaylandAppTest : public WaylandE2eTest {
  protected:
    void SetUp() override {
        sound_ = std::make_unique<PulseAudioServer>();
        startAccessibilityBus();
        auto environment = passwordCheck();
        environment["PULSE_SERVER"] = sound_->address();
        launchApp(environment);
    }

    // No polkit authority answers here, so the app asks for the password itself and PAM
    // checks it, against a stack of the test's own that knows one password (PAM knows the
    // app's service by its name in lower case, as in /etc/pam.d).
    ChildProcess::Environment passwordCheck() const {
        const auto folder = home_.path() / "pam";
        writePamMatrixStack(folder, unicode_text::lowercased(QUENDRA_APP_ID), kPassword);
        return {{"QUENDRA_DEMO_PAM_DIR", folder.string()}};
    }

    // The text of the first WebVTT file in Downloads, or "".
    std::string savedTranscript() const {
        for (const auto& name : home_.downloadedFiles()) {
            if (!name.ends_with(".vtt")) continue;
            std::ifstream file(home_.downloads() / name);
            return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        }
        return "";
    }

    std::unique_ptr<PulseAudioServer> sound_;
};

TEST_F(WaylandAppTest, ThePageLoadsATabSignsInAMeetingIsSavedAndTheLockHoldsUntilThePassword) {
    // launchApp saw the start page load and its window on the accessibility bus. No test can
    // type into the page here: a new tab opens on a start page that signs the demo's
    // adviser in by itself.
    const int loads = appDiagnosticCount("load-finished");
    setDemoSwitch("start", "signed-in");
    activateAction("new-tab");
    ASSERT_NE(waitForWindow(dashboardTitle), 0u);
    EXPECT_GT(appDiagnosticCount("load-finished"), loads);
    ASSERT_TRUE(eventually("the app to know the Adviser signed in",
                           [&] { return shows(dashboardTitle, "Record"); }));

    // A meeting with speech on the call, saved as WebVTT from the menu's command.
    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("the app recording the call and the microphone",
                           [&] { return sound_->clientRecordings() == 2; }));
    const auto speech = sound_->scratchDirectory() / "client.wav";
    PulseAudioServer::writeSpeech(speech, "We would like to retire at sixty.");
    sound_->play(speech)->wait();
    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("the recording ended", [&] { return sound_->clientRecordings() == 0; }));
    activateAction("exportMeetingVtt");
    EXPECT_TRUE(eventually("the client's words in the saved transcript", [&] {
        return unicode_text::lowercased(savedTranscript()).find("would like") != std::string::npos;
    })) << savedTranscript();

    activateAction("lockNow");
    ASSERT_TRUE(eventually("the lock screen",
                           [&] { return shows(dashboardTitle, "Quendra is locked"); }));
    expectEveryControlNamed("locked");

    // The cover's button asks for the password in the app's own dialog; a wrong one leaves
    // the window locked, the right one lifts the cover.
    const AccessibleControl unlock{dashboardTitle, "push button", "Unlock with Password"};
    const AccessibleControl password{"Quendra", "password text", "Password"};
    const AccessibleControl ok{"Quendra", "push button", "OK"};
    pressControl(unlock);
    ASSERT_TRUE(eventually("the password dialog",
                           [&] { return screenReader().setText(appPid(), password, "wrong"); }));
    expectEveryControlNamed("asking for the password");
    pressControl(ok);
    // PAM's own answer, on the cover.
    ASSERT_TRUE(eventually("the wrong password refused",
                           [&] { return shows(dashboardTitle, "Authentication failure"); }));
    EXPECT_TRUE(shows(dashboardTitle, "Quendra is locked"));
    pressControl(unlock);
    ASSERT_TRUE(eventually("the password dialog again",
                           [&] { return screenReader().setText(appPid(), password, kPassword); }));
    pressControl(ok);
    EXPECT_TRUE(eventually("the lock lifted",
                           [&] { return !shows(dashboardTitle, "Quendra is locked"); }));
    EXPECT_TRUE(shows(dashboardTitle, "Record"));
}

}  // namespace
}  // namespace quendra::test
