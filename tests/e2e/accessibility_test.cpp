// The app as a screen reader meets it, through the accessibility bus: every control that a
// keyboard user can reach tells what it is called, in each state the app's own views come
// and go in; and a whole meeting can be recorded and sent through the screen reader's
// actions and the keyboard alone.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/unicode_text.hpp"
#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* button = "push button";

class AccessibilityTest : public DesktopE2eTest {
  protected:
    void SetUp() override {
        sound_ = std::make_unique<PulseAudioServer>();
        startAccessibilityBus();
        launchApp({{"PULSE_SERVER", sound_->address()}});
        ASSERT_TRUE(eventually("the app on the accessibility bus", [&] {
            return !screenReader().windowTitles(appPid()).empty();
        }));
    }

    void press(const std::string& window, const std::string& role, const std::string& name) {
        pressControl({window, role, name});
    }

    // Moves the focus to the control with the pane key and Tab, as a keyboard user would;
    // whether it got there. Every place the focus stops on the way must be one the screen
    // reader can tell, except inside the page: its elements are the web process's to show.
    bool focusByKeyboard(const std::string& window, const AccessibleControl& target) {
        constexpr int panes = 6;
        constexpr int stopsInAPane = 24;
        const AccessibleControl webView{window, "filler", "WebKitWebView"};
        std::optional<AccessibleControl> previous;
        for (int pane = 0; pane < panes; ++pane) {
            pressKeys(window, "F6");
            for (int stop = 0; stop < stopsInAPane; ++stop) {
                const auto here = screenReader().focusedControl(appPid());
                if (here == target) return true;
                if (here) {
                    previous = here;
                } else if (previous != webView) {
                    ADD_FAILURE() << "after " << (previous ? previous->name : "the start")
                                  << " the focus went where the screen reader cannot follow";
                }
                pressKeys(window, "Tab");
            }
        }
        return false;
    }

    bool captureIsRunning() const { return sound_->clientRecordings() >= 2; }

    std::unique_ptr<PulseAudioServer> sound_;
};

TEST_F(AccessibilityTest, EveryControlHasANameInEveryStateOfTheApp) {
    expectEveryControlNamed("signed out");

    signIn();
    expectEveryControlNamed("signed in, offered to keep the login");

    // The notepad, with the client list open.
    activateAction("toggleMeetingDrawer");
    ASSERT_TRUE(eventually("the notepad", [&] { return shows(dashboardTitle, "Start Recording"); }));
    clickNative(dashboardTitle, "Assign later (Meetings Inbox)");
    typeText(dashboardTitle, pickedClientName);
    ASSERT_TRUE(
        eventually("the client list", [&] { return shows(dashboardTitle, pickedClientName); }));
    expectEveryControlNamed("notepad open with its client list");
    pressKeys(dashboardTitle, "Escape");

    // Recording: the meters name their speaker and read out the level.
    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    const auto speech = sound_->scratchDirectory() / "adviser.wav";
    PulseAudioServer::writeSpeech(speech, "Let us look at your savings.");
    const auto meterMoves = [&] {
        return screenReader().value(appPid(), {dashboardTitle, "level bar", "Adviser level"})
                   .value_or(0) > 0;
    };
    // The recording may start hearing a moment after it began: the Adviser speaks again
    // until the meter has shown it.
    bool moved = false;
    for (int sentence = 0; sentence < 5 && !moved; ++sentence) {
        const auto adviser = sound_->play(speech, "micfeed");
        while (!moved && !adviser->hasFinished()) moved = meterMoves();
    }
    EXPECT_TRUE(moved) << "the Adviser's meter never moved";
    expectEveryControlNamed("recording");

    activateAction("toggleMeetingDrawer");
    ASSERT_TRUE(eventually("the collapsed pill", [&] { return shows(dashboardTitle, "Notes"); }));
    expectEveryControlNamed("recording, notepad collapsed to its pill");

    activateAction("toggleMeetingRecording");
    activateAction("copyMeetingNotes");
    ASSERT_TRUE(eventually("the toast", [&] {
        return shows(dashboardTitle, "Meeting notes and transcript copied");
    }));
    expectEveryControlNamed("stopped, with a toast");

    activateAction("lockNow");
    ASSERT_TRUE(eventually("the lock screen",
                           [&] { return shows(dashboardTitle, "Quendra is locked"); }));
    expectEveryControlNamed("locked");

    setDemoSwitch("update", "mandatory");
    activateAction("check-for-updates");
    ASSERT_TRUE(eventually("the mandatory update screen",
                           [&] { return shows(dashboardTitle, "UPDATE REQUIRED"); }));
    expectEveryControlNamed("mandatory update");
}

TEST_F(AccessibilityTest, AMeetingIsRecordedAndSentThroughTheScreenReader) {
    signIn();
    const std::string page = dashboardTitle;
    press(page, button, "Record Meeting");
    ASSERT_TRUE(eventually("the notepad", [&] { return shows(page, "Start Recording"); }));

    // The client: the field opens its list, the search takes the name and the match is
    // pressed.
    press(page, button, "Client: Assign later (Meetings Inbox)");
    ASSERT_TRUE(eventually("the client search", [&] {
        return screenReader().setText(appPid(), {page, "entry", "Search clients\u2026"},
                                      pickedClientName);
    }));
    press(page, button, pickedClientName);
    ASSERT_TRUE(eventually("the client chosen", [&] {
        return screenReader().has(appPid(),
                                 {page, button, std::string("Client: ") + pickedClientName});
    }));

    press(page, button, "Start Recording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    press(page, button, "Live Transcript");
    const auto adviserSpeech = sound_->scratchDirectory() / "adviser.wav";
    const auto clientSpeech = sound_->scratchDirectory() / "client.wav";
    PulseAudioServer::writeSpeech(adviserSpeech, "Let us review your pension and savings today.");
    PulseAudioServer::writeSpeech(clientSpeech, "We would like to retire at sixty.");
    {
        const auto adviser = sound_->play(adviserSpeech, "micfeed");
        const auto client = sound_->play(clientSpeech);
        adviser->wait();
        client->wait();
    }
    EXPECT_TRUE(eventually("the client's words in the live transcript", [&] {
        const auto line = findElement(page, "native-containing:Client: ");
        return line && unicode_text::lowercased(line->text).find("would like") != std::string::npos;
    }));

    press(page, button, "Pause");
    EXPECT_TRUE(eventually("paused", [&] {
        return screenReader().has(appPid(), {page, button, "Resume"});
    }));
    press(page, button, "Stop");
    EXPECT_TRUE(eventually("the recordings ended", [&] { return sound_->clientRecordings() == 0; }));

    // The toolkit (GTK 4.8) gives a check box no action on the accessibility bus: the
    // consent box is ticked from the keyboard. Inside the page Tab stays with the page, so
    // F6 leads to the notepad and Tab through it to the box.
    const AccessibleControl consent{page, "check box",
                                    "Client consented to transcription for their file note"};
    ASSERT_TRUE(screenReader().has(appPid(), consent));
    EXPECT_TRUE(focusByKeyboard(page, consent)) << "the consent box was never reached";
    pressKeys(page, "space");
    ASSERT_TRUE(eventually("the consent given",
                           [&] { return screenReader().isInState(appPid(), consent, "checked"); }));
    press(page, button, "Create Draft File Note");
    ASSERT_TRUE(eventually("the draft File Note",
                           [&] { return shows(page, "Draft File Note created in Quendra"); }));
    const json sent = uploads().back();
    EXPECT_EQ(sent["status"], 200);
    EXPECT_EQ(sent["payload"]["groupId"], pickedClientId);
    EXPECT_EQ(sent["payload"]["consentConfirmed"], true);
    const std::string vtt = sent["payload"]["transcriptVtt"];
    EXPECT_NE(vtt.find("<v Adviser>"), std::string::npos) << vtt;
    EXPECT_NE(unicode_text::lowercased(vtt).find("would like"), std::string::npos) << vtt;
}

}  // namespace
}  // namespace quendra::test
