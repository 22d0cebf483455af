// The meeting workspace as an Adviser meets it in one sitting: sign in on the demo, open
// the notepad from the toolbar, record a call spoken by flite into a private sound server,
// pause and stop from the floating pill, send the meeting to the demo, open the result,
// copy the drafted e-mail, and the ways an upload can fail.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/unicode_text.hpp"
#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra::test {
namespace {

using nlohmann::json;

// The demo's client pages are titled by the start of the client's id.
constexpr const char* clientPageTitle = "Client 5f0c0001 \u2013 Quendra demo";
constexpr const char* nextClientPageTitle = "Client 5f0c0002 \u2013 Quendra demo";
constexpr const char* firstClientName = "Tomas & Ines Mensah";
constexpr const char* secondClientName = "Mei & Kofi Brandt";
constexpr const char* uploadPath = "/api/meeting-artifacts/desktop-upload";

class MeetingWorkspaceTest : public DesktopE2eTest {
  protected:
    void SetUp() override {
        sound_ = std::make_unique<PulseAudioServer>();
        launchApp({{"PULSE_SERVER", sound_->address()}});
    }

    // Requests the app's pages sent to one path of the web application.
    std::size_t requestsFor(const std::string& path) const {
        const auto requests = requestsTo(appHost);
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(),
                          [&](const json& request) { return textField(request, "path") == path; }));
    }

    // The text of the first shown widget that contains `part`, or "".
    std::string shownTextContaining(const std::string& window, const std::string& part) {
        const auto element = findElement(window, "native-containing:" + part);
        return element ? element->text : "";
    }

    // Signed in, with the offer to keep the typed login turned down for now; then the page
    // has settled: the banner and the profile line, which move the links, are in place.
    void signInAndSettle() {
        signIn();
        clickNative(dashboardTitle, "Not Now");
        ASSERT_TRUE(
            eventually("the offer gone", [&] { return !shows(dashboardTitle, "Not Now"); }));
        ASSERT_TRUE(eventually("the dashboard's profile", [&] {
            return elementText(dashboardTitle, "signed-in-as").starts_with("Signed in as");
        }));
    }

    // Both recordings the app makes (microphone and call) are running on the server.
    bool captureIsRunning() const {
        const std::string outputs = sound_->pactl({"list", "short", "source-outputs"});
        return std::count(outputs.begin(), outputs.end(), '\n') >= 2;
    }

    std::unique_ptr<PulseAudioServer> sound_;
};

TEST_F(MeetingWorkspaceTest, AMeetingIsRecordedSentAndOpenedInOneSitting) {
    // Signed out: no meeting button, and the notepad asks for a sign-in.
    EXPECT_FALSE(shows(startPageTitle, "Record"));
    activateAction("toggleMeetingDrawer");
    EXPECT_TRUE(eventually("the sign-in request", [&] {
        return shows(startPageTitle, "Sign in to Quendra to record a meeting");
    }));
    EXPECT_FALSE(shows(startPageTitle, "Start Recording")) << "the notepad opened signed out";

    signInAndSettle();
    // The sign-in fetches both lists once, through the page.
    ASSERT_TRUE(eventually("the lookups", [&] {
        return requestsFor("/api/clients/getAllClients") == 1 &&
               requestsFor("/api/file-note-templates") == 1;
    }));

    // A second window shares the lists instead of fetching them again: its notepad opens
    // with them, and it goes again.
    clickElement(dashboardTitle, "client-link");
    waitForWindow(clientPageTitle);
    activateAction("new-window");
    ASSERT_TRUE(eventually("a second window", [&] {
        const auto titles = x_.visibleWindowTitles();
        return std::count(titles.begin(), titles.end(), std::string(clientPageTitle)) == 2;
    }));
    activateAction("toggleMeetingDrawer");
    activateAction("close-tab");
    ASSERT_TRUE(eventually("one window again", [&] {
        const auto titles = x_.visibleWindowTitles();
        return std::count(titles.begin(), titles.end(), std::string(clientPageTitle)) == 1;
    }));

    // On a client's page the notepad preselects that client.
    clickNative(clientPageTitle, "Record");
    ASSERT_TRUE(
        eventually("the notepad", [&] { return shows(clientPageTitle, "Start Recording"); }));
    EXPECT_TRUE(eventually("the page's client chosen",
                           [&] { return shows(clientPageTitle, firstClientName); }));
    EXPECT_EQ(requestsFor("/api/clients/getAllClients"), 1u);
    EXPECT_EQ(requestsFor("/api/file-note-templates"), 1u);

    // A client picked by hand stays when the page moves to another client.
    clickNative(clientPageTitle, firstClientName);
    typeText(clientPageTitle, pickedClientName);
    pressKeys(clientPageTitle, "Return");
    ASSERT_TRUE(
        eventually("the picked client", [&] { return shows(clientPageTitle, pickedClientName); }));
    clickElement(clientPageTitle, "next-client-button");
    waitForWindow(nextClientPageTitle);
    EXPECT_TRUE(shows(nextClientPageTitle, pickedClientName));
    EXPECT_FALSE(shows(nextClientPageTitle, secondClientName));
    const std::string page = nextClientPageTitle;

    // Online mode: the Adviser on the microphone, the client on the call.
    clickNative(page, "Start Recording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    const auto adviserSpeech = sound_->scratchDirectory() / "adviser.wav";
    const auto clientSpeech = sound_->scratchDirectory() / "client.wav";
    PulseAudioServer::writeSpeech(adviserSpeech, "Let us review your pension and savings today.");
    PulseAudioServer::writeSpeech(clientSpeech, "We would like to retire at sixty.");
    clickNative(page, "Live Transcript");
    {
        const auto adviser = sound_->play(adviserSpeech, "micfeed");
        const auto client = sound_->play(clientSpeech);
        // While they speak, what is heard so far shows as a partial line.
        EXPECT_TRUE(eventually("a partial line while speech goes on", [&] {
            return !shownTextContaining(page, "(listening\u2026): ").empty();
        }));
        adviser->wait();
        client->wait();
    }
    EXPECT_TRUE(eventually("the client's words in the live transcript", [&] {
        return unicode_text::lowercased(shownTextContaining(page, "Client: ")).find("would like") !=
               std::string::npos;
    }));

    // Collapsed: the pill carries the meeting; pause and resume there, then stop.
    activateAction("toggleMeetingDrawer");
    ASSERT_TRUE(eventually("the pill", [&] { return shows(page, "Notes"); }));
    // The pill rides on the page's edge while the drawer slides shut.
    ASSERT_TRUE(eventually("the drawer shut", [&] {
        return !findElement(page, "native-containing:Recording \u00b7").has_value();
    }));
    EXPECT_FALSE(shows(page, "Start Recording"));
    clickNative(page, "Pause");
    EXPECT_TRUE(eventually("paused", [&] { return shows(page, "Resume"); }));
    clickNative(page, "Resume");
    EXPECT_TRUE(eventually("recording again", [&] { return shows(page, "Pause"); }));
    clickNative(page, "Stop");
    EXPECT_TRUE(eventually("the pill gone and the button back",
                           [&] { return !shows(page, "Notes") && shows(page, "Record"); }));

    // Until it is sent, the stopped meeting is kept for the next launch.
    const auto journal = home_.path() / ".local/state" / QUENDRA_APP_ID / "meeting-journal.jsonl";
    EXPECT_TRUE(std::filesystem::exists(journal));

    // Sending for a client needs the consent box.
    clickNative(page, "Record");
    ASSERT_TRUE(
        eventually("the send button", [&] { return shows(page, "Create Draft File Note"); }));
    clickNative(page, "Create Draft File Note");
    EXPECT_TRUE(eventually("the consent reminder", [&] {
        return shows(page,
                     "Tick the client consent confirmation box first before creating a draft File "
                     "Note.");
    }));
    EXPECT_TRUE(uploads().empty());
    clickNative(page, "Client consented to transcription for their file note");

    // Each failure says why and leaves the meeting ready to send again.
    struct Failure {
        const char* mode;
        std::string message;
    };
    for (const Failure& failure :
         {Failure{"500", "Meeting processing failed. Please try again."},
          Failure{"404",
                  "Quendra server needs the Phase 2 update deployed before 1-click upload is live. "
                  "You can still use Copy All or Save .vtt / .md right now."}}) {
        setDemoSwitch("upload", failure.mode);
        clickNative(page, "Create Draft File Note");
        EXPECT_TRUE(eventually(std::string("the ") + failure.mode + " message",
                               [&] { return shows(page, failure.message); }));
    }
    setDemoSwitch("upload", "nonjson");
    clickNative(page, "Create Draft File Note");
    EXPECT_TRUE(eventually("the maintenance page's text", [&] {
        return !shownTextContaining(page, "Quendra is being updated.").empty();
    }));
    ASSERT_EQ(uploads().size(), 3u);

    setDemoSwitch("upload", "ok");
    clickNative(page, "Create Draft File Note");
    ASSERT_TRUE(eventually("the draft File Note",
                           [&] { return shows(page, "Draft File Note created in Quendra"); }));
    const json sent = uploads().back();
    EXPECT_EQ(sent["status"], 200);
    EXPECT_EQ(sent["payload"]["groupId"], pickedClientId);
    EXPECT_EQ(sent["payload"]["consentConfirmed"], true);
    const std::string vtt = sent["payload"]["transcriptVtt"];
    EXPECT_NE(vtt.find("<v Client>"), std::string::npos) << vtt;
    EXPECT_NE(vtt.find("<v Adviser>"), std::string::npos) << vtt;
    EXPECT_NE(unicode_text::lowercased(vtt).find("would like"), std::string::npos) << vtt;
    // Sent: nothing is left for the next launch to take up.
    EXPECT_FALSE(std::filesystem::exists(journal));

    clickNative(page, "Copy Follow-Up Email");
    EXPECT_TRUE(eventually("the copy confirmed",
                           [&] { return shows(page, "Draft client follow-up email copied"); }));
    const auto clipboard = findElement(page, "clipboard:");
    ASSERT_TRUE(clipboard);
    EXPECT_TRUE(clipboard->text.starts_with("Dear " + std::string(pickedClientName) + ",\n"))
        << clipboard->text;

    clickNative(page, "Open Draft File Note");
    EXPECT_TRUE(eventually("the client's notes page", [&] {
        return received(appHost, std::string("/client/engage/notes/") + pickedClientId);
    }));
    EXPECT_EQ(requestsFor(uploadPath), 4u);

    // New: the sent meeting gives way to an empty one, ready to start.
    const std::string notesPage = "Client 5f0c0003 \u2013 Quendra demo";
    waitForWindow(notesPage);
    clickNative(notesPage, "New");
    EXPECT_TRUE(eventually("an empty notepad", [&] {
        return shows(notesPage, "Meeting notes") && shows(notesPage, "Start Recording") &&
               !shows(notesPage, "Open Draft File Note");
    }));
}

TEST_F(MeetingWorkspaceTest, NotesAloneGoToTheMeetingsInboxAndARecordingOutlivesASignOut) {
    // A client list with nothing usable in it is asked for again when the notepad opens.
    setDemoSwitch("clients", "unusable");
    signInAndSettle();
    const std::size_t asked = requestsFor("/api/clients/getAllClients");
    EXPECT_GE(asked, 1u);
    setDemoSwitch("clients", "ok");
    clickNative(dashboardTitle, "Record");
    ASSERT_TRUE(
        eventually("the notepad", [&] { return shows(dashboardTitle, "Start Recording"); }));
    EXPECT_TRUE(eventually("the list asked for again",
                           [&] { return requestsFor("/api/clients/getAllClients") > asked; }));
    // No client page, no client: the meeting is for the Adviser's own inbox.
    EXPECT_TRUE(shows(dashboardTitle, "Assign later (Meetings Inbox)"));
    EXPECT_FALSE(shows(dashboardTitle, "Send to Meetings Inbox")) << "nothing to send yet";

    std::optional<LocatedElement> notes;
    ASSERT_TRUE(eventually("the notes editor", [&] {
        notes = findElement(dashboardTitle, "native-containing:Jot quick bullet points");
        return notes.has_value();
    }));
    // The hint lets clicks through to the editor under it.
    x_.click(notes->window, notes->x, notes->y);
    typeText(dashboardTitle, "TODO call Ruth back on Friday");
    ASSERT_TRUE(eventually("the send button",
                           [&] { return shows(dashboardTitle, "Send to Meetings Inbox"); }));
    EXPECT_FALSE(shows(dashboardTitle, "Client consented to transcription for their file note"));
    clickNative(dashboardTitle, "Send to Meetings Inbox");
    ASSERT_TRUE(eventually("the inbox entry", [&] {
        return shows(dashboardTitle, "Meeting saved to your Meetings Inbox");
    }));
    const json sent = uploads().back();
    EXPECT_EQ(sent["status"], 200);
    EXPECT_EQ(sent["payload"]["adviserNotes"], "TODO call Ruth back on Friday");
    EXPECT_FALSE(sent["payload"].contains("groupId"));
    EXPECT_FALSE(shows(dashboardTitle, "Copy Follow-Up Email")) << "no draft, no e-mail";

    clickNative(dashboardTitle, "Open Meetings Inbox");
    const std::string inboxTitle = "Meetings Inbox \u2013 Quendra demo";
    waitForWindow(inboxTitle);
    EXPECT_TRUE(received(appHost, "/meetings"));

    // A recording outlives a sign-out, so that it can still be stopped; once stopped, the
    // notepad and its button go with the sign-in.
    ASSERT_TRUE(shows(inboxTitle, "Saved to your private Meetings Inbox for triage."));
    // Started and stopped from the menu rather than the notepad, a new meeting still clears
    // what the notepad said of the one sent, so the new one can be sent too.
    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    activateAction("toggleMeetingRecording");
    EXPECT_TRUE(eventually("the new meeting ready to send", [&] {
        return shows(inboxTitle, "Send to Meetings Inbox") &&
               !shows(inboxTitle, "Saved to your private Meetings Inbox for triage.") &&
               !shows(inboxTitle, "Open Meetings Inbox");
    }));
    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("both recordings running", [&] { return captureIsRunning(); }));
    clickElement(inboxTitle, "dashboard-link");
    waitForWindow(dashboardTitle);
    const int signOutsSeen = appDiagnosticCount("signed out: lists emptied");
    clickElement(dashboardTitle, "sign-out-button");
    const std::string loginTitle = "Sign in \u2013 Quendra demo";
    waitForWindow(loginTitle);
    ASSERT_TRUE(eventually("the sign-out seen by the app", [&] {
        return appDiagnosticCount("signed out: lists emptied") > signOutsSeen;
    }));
    EXPECT_TRUE(shows(loginTitle, "Stop")) << "the notepad closed on a running meeting";
    EXPECT_FALSE(shows(loginTitle, "Record")) << "the button shows the clock while recording";
    clickNative(loginTitle, "Stop");
    EXPECT_TRUE(eventually("the notepad put away", [&] {
        return !shows(loginTitle, "Stop") && !shows(loginTitle, "Start Recording") &&
               !shows(loginTitle, "Record");
    }));
}

}  // namespace
}  // namespace quendra::test
