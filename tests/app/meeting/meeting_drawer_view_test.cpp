// The meeting drawer as the Adviser meets it: built for real in a window, its buttons
// clicked, its lists opened and picked from, keys typed through the X server.

#include "app/meeting/meeting_drawer_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "app/widgets/brand_resources.hpp"
#include "core/configuration/desktop_words.hpp"
#include "core/meeting/transcript_document.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Drives one real MeetingDrawerView in a mapped window and compares what it shows and reports with
// what a user would expect. State goes in through render, renderTranscript and the setters; clicks
// and typed keys come back through the main loop to callbacks that append to the fixture's
// vectors. So a test that clicks or types waits on a condition before it checks the outcome.
// Widgets are looked up in the tree by type, label text or CSS class, hidden ones included, which
// makes the tree order of two widgets of one type matter. Typing needs focusWindow first and then
// the focus on a field.
template <typename T>
void collect(Gtk::Widget& root, std::vector<T*>& found) {
    // Depth first: a widget is added before its children, and siblings in their order, so the
    // result follows the tree. Callers rely on this when they pick a switch by index. Results are
    // appended; the vector is not cleared.
    if (auto* typed = dynamic_cast<T*>(&root)) found.push_back(typed);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        collect(*child, found);
    }
}

// Each word is its own one-second cue, but the meeting lasts 95 seconds whatever the count. A
// header of 01:35 therefore comes from the record's start and end, not from its cues.
MeetingRecorderState finishedWithWords(int words) {
    std::vector<TranscriptCue> cues;
    for (int i = 0; i < words; ++i) {
        cues.emplace_back(Uuid::random(), MeetingSpeaker::adviser, i, i + 1, "hello");
    }
    const MeetingSessionRecord::TimePoint start{1'700'000'000s};
    return MeetingRecorderState::finished(MeetingSessionRecord(
        Uuid::random(), "Review", MeetingCaptureMode::onlineMeeting, start, start + 95s, "", cues));
}

// The follow-up text is the one part that varies between results; std::nullopt stands for no email
// at all, which is distinct from a blank one.
DesktopMeetingUploadResult uploadResult(std::optional<std::string> followUp) {
    return DesktopMeetingUploadResult("artifact-1", "note-9", "c1", "PROMOTED", std::nullopt, {},
                                      std::move(followUp));
}

// Holds the arguments of one onSendToQuendraTapped call, so a test can compare the whole list of
// sends at once. The defaulted equality tells an absent id from an empty one.
struct SentRequest {
    std::optional<std::string> clientGroupId;
    std::optional<std::string> templateId;
    bool consent;
    bool operator==(const SentRequest&) const = default;
    // GoogleTest finds this by argument lookup and uses it in failure messages; without it a
    // mismatch would be printed as raw bytes.
    friend void PrintTo(const SentRequest& r, std::ostream* out) {
        *out << "{" << r.clientGroupId.value_or("none") << ", " << r.templateId.value_or("none")
             << ", consent " << r.consent << "}";
    }
};

// Activates a button the way the keyboard does; its click arrives a moment later.
void click(Gtk::Button& button) {
    // A hidden or insensitive button fails here, since activating it would not stand for something
    // the user can do. The ASSERTs leave this helper, not the calling test.
    ASSERT_TRUE(button.is_visible());
    ASSERT_TRUE(button.is_sensitive());
    bool clicked = false;
    auto connection = button.signal_clicked().connect([&] { clicked = true; });
    button.activate();
    // An EXPECT rather than an ASSERT, so that the disconnect below runs after a timeout too. The
    // handler refers to a local variable and must not outlive this call.
    EXPECT_TRUE(test::runMainContextUntil([&] { return clicked; }));
    connection.disconnect();
}

class MeetingDrawerViewTest : public ::testing::Test {
  protected:
    // Runs before each test. The callbacks are in place before the window is shown, and the wait
    // for mapping makes sure that focus and layout have a real window to work on. If the wait
    // fails, GoogleTest skips the test body.
    void SetUp() override {
        BrandResources::installStyleSheet();
        drawer_.onTitleChanged = [this](const std::string& text) { titles_.push_back(text); };
        drawer_.onNotesChanged = [this](const std::string& text) { notes_.push_back(text); };
        drawer_.onSendToQuendraTapped = [this](const std::optional<std::string>& client,
                                               const std::optional<std::string>& templ,
                                               bool consent) {
            sent_.push_back({client, templ, consent});
        };
        drawer_.onNewMeetingTapped = [this] { ++newMeetings_; };
        window_.set_title(title_);
        window_.set_default_size(380, 1000);
        window_.set_child(drawer_);
        window_.present();
        ASSERT_TRUE(test::runMainContextUntil([&] { return window_.get_mapped(); }));
    }
    // The style manager is shared by the whole process, so a scheme forced by one test would carry
    // over into the next one without this reset.
    void TearDown() override { setScheme(ADW_COLOR_SCHEME_DEFAULT); }

    // Draining the main context lets handlers and restyling queued by the change run before the
    // caller reads colours or classes.
    static void setScheme(AdwColorScheme scheme) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        test::drainMainContext();
    }

    // Keys go to the window that has the X server's focus.
    void focusWindow() {
        // The anchors make xdotool match the full title, not a window whose title merely contains
        // it. The focus change reaches GTK as an event, hence the wait for the window to become
        // active.
        ASSERT_TRUE(test::runCommandLine("xdotool search --name '^" + title_ + "$' windowfocus"));
        ASSERT_TRUE(test::runMainContextUntil([&] { return window_.is_active(); }));
    }
    // The text is put between single quotes on the command line, so it must not contain one
    // itself. When the command ends, GTK may not have handled the keys yet: callers wait for the
    // matching callback.
    void type(const std::string& text) {
        ASSERT_TRUE(test::runCommandLine("xdotool type --delay 30 '" + text + "'"));
    }

    // Matches on the label alone, not on visibility, so a test can get hold of a button that is
    // still hidden and watch it appear. The reference stays usable when the label changes later,
    // while a new lookup needs the new label.
    QDPillButton& pill(const std::vector<std::string>& titles) {
        QDPillButton* found = test::findDescendant<QDPillButton>(drawer_, [&](QDPillButton& b) {
            return std::find(titles.begin(), titles.end(), b.labelText.raw()) != titles.end();
        });
        EXPECT_NE(found, nullptr) << titles.front();
        return *found;
    }
    // One button carries all three titles, depending on the chosen client and the upload, so the
    // lookup has to accept each of them.
    QDPillButton& sendButton() {
        return pill({"Send to Meetings Inbox", "Create Draft File Note", "Sending\u2026"});
    }
    Gtk::CheckButton& consentCheckbox() { return *test::findDescendant<Gtk::CheckButton>(drawer_); }
    Gtk::Label& labelWithClass(const char* cssClass) {
        return *test::findDescendant<Gtk::Label>(
            drawer_, [&](Gtk::Label& label) { return label.has_css_class(cssClass); });
    }
    // Editable tells the two text views apart: the notes can be written in, the transcript can't.
    Gtk::TextView& textView(bool editable) {
        return *test::findDescendant<Gtk::TextView>(
            drawer_, [&](Gtk::TextView& view) { return view.get_editable() == editable; });
    }
    std::string transcriptText() { return textView(false).get_buffer()->get_text(true); }
    // The drawer holds two switches of this type. In tree order the first is the capture mode and
    // the second chooses between notes (0) and transcript (1); putting another switch before them
    // would shift this index.
    QDTabSwitchView& tabSwitch() {
        std::vector<QDTabSwitchView*> switches;
        collect(drawer_, switches);
        return *switches.at(1);
    }
    QDFloatingTextField& titleField() {
        return *test::findDescendant<QDFloatingTextField>(drawer_);
    }

    // Elapsed time and word count stay at zero, so what changes between two calls comes from the
    // title and the notes.
    void renderIdle(const std::string& title, const std::string& notes) {
        drawer_.render(MeetingRecorderState::idle(), 0, title, MeetingCaptureMode::onlineMeeting,
                       notes, "On-device (en-US)", 0);
    }
    // Opens the Client list and clicks the row at `position`.
    void pickClientRow(std::size_t position) {
        // Position 0 is the fixed "Assign later" entry and the clients follow in sorted order:
        // with clients_, 1 is adam Jones, 2 Bea Smith and 3 Cara Lee. The list controller is null
        // until the list has opened, and waiting for the list to close keeps the caller from going
        // on with the popover still up.
        QDFloatingSelectField& field = drawer_.clientSelect();
        click(field.hitButton());
        ASSERT_TRUE(test::runMainContextUntil([&] { return field.listController() != nullptr; }));
        const auto rows = field.listController()->visibleRows();
        ASSERT_LT(position, rows.size());
        click(*rows[position]);
        ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    }

    // Members are built in the order they are declared, so this must stay above window_ and
    // drawer_: the comma expression runs ensureGtk before the first widget is constructed.
    const bool gtkReady_ = (test::ensureGtk(), true);
    const std::string title_ = "Meeting drawer under test";
    Gtk::Window window_;
    MeetingDrawerView drawer_;
    std::vector<std::string> titles_;
    std::vector<std::string> notes_;
    std::vector<SentRequest> sent_;
    int newMeetings_ = 0;
    // Deliberately a different order from the one shown: a plain byte comparison would put "Bea"
    // before "adam", because capitals sort first, so these names reveal whether case is ignored.
    const std::vector<DesktopClientGroupOption> clients_{
        {"c0ffee-b", "Bea Smith"}, {"c0ffee-a", "adam Jones"}, {"c0ffee-c", "Cara Lee"}};
};

// Spaces alone count as no notes: the card stays away for three of them and comes with the first
// letter.
TEST_F(MeetingDrawerViewTest, IdleNotesOfOnlySpacesKeepTheExportCardHiddenUntilALetterIsTyped) {
    QDPillButton& copyAll = pill({"Copy All"});
    renderIdle("", "   ");
    EXPECT_FALSE(copyAll.is_visible());

    focusWindow();
    Gtk::TextView& notes = textView(true);
    notes.grab_focus();
    // Typed text goes in at the cursor. At the end it gives "   a", the exact text awaited below;
    // at the start it would give "a   " and the wait would time out.
    notes.get_buffer()->place_cursor(notes.get_buffer()->end());
    type("a");
    ASSERT_TRUE(
        test::runMainContextUntil([&] { return !notes_.empty() && notes_.back() == "   a"; }));
    // The test acts as the drawer's owner here and hands the reported notes back through render,
    // after which the card is expected.
    renderIdle("", notes_.back());
    EXPECT_TRUE(copyAll.is_visible());
    EXPECT_EQ(labelWithClass("qd-drawer-primary").get_text(), "Meeting notes");
}

// The elapsed time and word count passed to render are both 0, yet the header reads 01:35 (95 = 60
// + 35) and the transcript opens. Both follow from the record inside the finished state.
TEST_F(MeetingDrawerViewTest, AFinishedMeetingWithWordsAndNoNotesShowsTheTranscript) {
    drawer_.render(finishedWithWords(3), 0, "Review", MeetingCaptureMode::onlineMeeting, "",
                   "On-device (en-US)", 0);
    EXPECT_EQ(tabSwitch().selectedIndex(), 1);
    EXPECT_TRUE(textView(false).is_visible());
    EXPECT_FALSE(textView(true).is_visible());
    EXPECT_EQ(labelWithClass("qd-drawer-primary").get_text(), "Finished \u00b7 01:35");
    EXPECT_TRUE(pill({"Save .vtt"}).is_visible());
}

// The same record as in the test before, now with notes: they keep the drawer on tab 0, where it
// started, instead of moving it to the transcript.
TEST_F(MeetingDrawerViewTest, AFinishedMeetingWithNotesStaysOnTheChosenTab) {
    drawer_.render(finishedWithWords(3), 0, "Review", MeetingCaptureMode::onlineMeeting,
                   "Goals: retire at 60", "On-device (en-US)", 0);
    EXPECT_EQ(tabSwitch().selectedIndex(), 0);
    EXPECT_TRUE(textView(true).is_visible());
    EXPECT_FALSE(textView(false).is_visible());
}

// Consent belongs to a send for a named client. With "Assign later" the box disappears, the button
// gets its other title, and the send goes through with no client id and consent false.
TEST_F(MeetingDrawerViewTest, AssignLaterAndAClientDecideTheConsentBoxAndTheSendTitle) {
    drawer_.setClientOptions(clients_, "c0ffee-b");
    renderIdle("", "notes");
    EXPECT_TRUE(consentCheckbox().is_visible());
    EXPECT_FALSE(consentCheckbox().get_active());
    EXPECT_EQ(sendButton().labelText, "Create Draft File Note");

    pickClientRow(0);
    EXPECT_EQ(drawer_.clientSelect().valueText(), "Assign later (Meetings Inbox)");
    EXPECT_FALSE(consentCheckbox().is_visible());
    EXPECT_EQ(sendButton().labelText, "Send to Meetings Inbox");
    click(sendButton());
    EXPECT_EQ(sent_, (std::vector<SentRequest>{{std::nullopt, std::nullopt, false}}));
}

// Ids are matched without regard to case, but the selected and sent id is the one from the list:
// "C0FFEE-C" goes in and "c0ffee-c" comes out.
TEST_F(MeetingDrawerViewTest, AnUpperCaseActiveIdSelectsTheClientAndSendsTheListsSpelling) {
    drawer_.setClientOptions(clients_, "C0FFEE-C");
    EXPECT_EQ(drawer_.clientSelect().selectedId(), "c0ffee-c");
    EXPECT_EQ(drawer_.clientSelect().valueText(), "Cara Lee");
    // Sorted by name ignoring case, after the fixed first entry.
    std::vector<std::string> titles;
    for (const QDSelectOption& option : drawer_.clientSelect().options())
        titles.push_back(option.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Assign later (Meetings Inbox)", "adam Jones",
                                                "Bea Smith", "Cara Lee"}));

    renderIdle("", "notes");
    consentCheckbox().activate();
    click(sendButton());
    EXPECT_EQ(sent_, (std::vector<SentRequest>{{"c0ffee-c", std::nullopt, true}}));
}

// The active client normally sets the selection. Once the Adviser has picked one by hand, neither
// a new active client nor a reloaded list may replace it; pressing New ends that hold.
TEST_F(MeetingDrawerViewTest, AClientPickedByHandOutlastsThePageUntilNew) {
    drawer_.setClientOptions(clients_, "c0ffee-b");
    pickClientRow(1);  // adam Jones
    EXPECT_EQ(drawer_.clientSelect().selectedId(), "c0ffee-a");

    drawer_.followActiveClientGroup("c0ffee-c");
    // Reloading the list names another active client as well, so this covers the second way in
    // which the hand-picked choice could be lost.
    drawer_.setClientOptions(clients_, "c0ffee-c");
    EXPECT_EQ(drawer_.clientSelect().selectedId(), "c0ffee-a");
    EXPECT_EQ(drawer_.clientSelect().valueText(), "adam Jones");

    renderIdle("", "notes");
    click(pill({"New"}));
    EXPECT_EQ(newMeetings_, 1);
    // The same call was ignored above. It takes effect now because New has released the choice.
    drawer_.followActiveClientGroup("c0ffee-c");
    EXPECT_EQ(drawer_.clientSelect().selectedId(), "c0ffee-c");
    EXPECT_EQ(drawer_.clientSelect().valueText(), "Cara Lee");
}

TEST_F(MeetingDrawerViewTest, ABlankFollowUpEmailLeavesOutTheCopyButton) {
    std::vector<std::string> copied;
    drawer_.onCopyFollowUpEmailTapped = [&](const std::string& text) { copied.push_back(text); };
    std::vector<DesktopMeetingUploadResult> opened;
    drawer_.onOpenUploadedNoteTapped = [&](const DesktopMeetingUploadResult& r) {
        opened.push_back(r);
    };
    drawer_.setClientOptions(clients_, "c0ffee-a");
    renderIdle("", "notes");
    // Taken while no upload has finished; the same widget is then watched through both results.
    QDPillButton& copyEmail = pill({"Copy Follow-Up Email"});

    // The upload states are set directly, without pressing Send, so no send callback is involved
    // in what follows.
    drawer_.setUploadInProgress(true);
    EXPECT_EQ(sendButton().labelText, "Sending\u2026");
    EXPECT_FALSE(sendButton().is_sensitive());
    EXPECT_EQ(labelWithClass("qd-drawer-status").get_text(),
              "Sending to Quendra and drafting your File Note\u2026");

    // Spaces, a line break and a tab are text but nothing worth copying. The result still counts
    // as a success: the note can be opened, while the send button and the consent box go away.
    drawer_.setUploadSucceeded(uploadResult(" \n\t"));
    QDPillButton& open = pill({"Open Draft File Note"});
    EXPECT_TRUE(open.is_visible());
    EXPECT_FALSE(copyEmail.is_visible());
    EXPECT_FALSE(sendButton().is_visible());
    EXPECT_FALSE(consentCheckbox().is_visible());
    EXPECT_EQ(labelWithClass("qd-drawer-status").get_text(),
              "Draft File Note created in Quendra (with transcript attached).");
    click(open);
    EXPECT_EQ(opened.size(), 1u);

    // A second result replaces the first on the same drawer. Its text must reach the callback with
    // the line break intact.
    drawer_.setUploadSucceeded(uploadResult("Hi Adam,\nthanks for today."));
    EXPECT_TRUE(copyEmail.is_visible());
    click(copyEmail);
    EXPECT_EQ(copied, (std::vector<std::string>{"Hi Adam,\nthanks for today."}));
}

// render may arrive at any moment with text older than what is on screen. The field that has the
// focus keeps its own text; one without it takes the value given.
TEST_F(MeetingDrawerViewTest, TitleAndNotesBeingTypedAreNotOverwrittenByRender) {
    focusWindow();
    titleField().textField().grab_focus();
    // The wait matters: keys sent before the field is in editing would not be protected from the
    // render below.
    ASSERT_TRUE(test::runMainContextUntil([&] { return titleField().isEditing(); }));
    type("Q3 review");
    ASSERT_TRUE(test::runMainContextUntil(
        [&] { return !titles_.empty() && titles_.back() == "Q3 review"; }));
    renderIdle("Old title", "");
    EXPECT_EQ(titleField().text(), "Q3 review");

    Gtk::TextView& notes = textView(true);
    notes.grab_focus();
    type("goals");
    ASSERT_TRUE(
        test::runMainContextUntil([&] { return !notes_.empty() && notes_.back() == "goals"; }));
    // The focus is now in the notes, so the empty notes passed here must not wipe "goals".
    renderIdle("Q3 review", "");
    EXPECT_EQ(notes.get_buffer()->get_text(true), "goals");

    // Once the Adviser is elsewhere, render writes both, and the notes written from outside
    // are not reported back as an edit.
    pill({"Start Recording"}).grab_focus();
    // Counted after the typing and before the render, so an equal count at the end means that
    // writing the text from outside raised no change callback. A report there would send the owner
    // its own text back as an edit.
    const std::size_t reported = notes_.size();
    renderIdle("From another window", "Shared notes");
    EXPECT_EQ(titleField().text(), "From another window");
    EXPECT_EQ(notes.get_buffer()->get_text(true), "Shared notes");
    EXPECT_EQ(notes_.size(), reported);
}

// A GTK text view takes Tab as a character by default, which would trap a keyboard user in the
// notes. Here the focus has to move on and the text has to stay as it was.
TEST_F(MeetingDrawerViewTest, TabLeavesTheNotesWithoutWritingInThem) {
    focusWindow();
    Gtk::TextView& notes = textView(true);
    notes.grab_focus();
    type("goals");
    ASSERT_TRUE(
        test::runMainContextUntil([&] { return !notes_.empty() && notes_.back() == "goals"; }));
    ASSERT_TRUE(test::runCommandLine("xdotool key Tab"));
    EXPECT_TRUE(test::runMainContextUntil([&] { return !notes.has_focus(); }));
    EXPECT_EQ(notes.get_buffer()->get_text(true), "goals");
}

// The placeholder shows while there are neither cues nor partials. A single partial is enough to
// replace it, and it has no time stamp in front.
TEST_F(MeetingDrawerViewTest, OnlyAClientPartialShowsTheClientListeningWithoutThePlaceholder) {
    EXPECT_EQ(transcriptText(),
              "Live speech-to-text appears here as soon as you start recording.\n\nIn Online "
              "mode, your voice is labelled Adviser and meeting audio is labelled Client "
              "automatically.");
    drawer_.renderTranscript({}, {{MeetingSpeaker::client, "we were thinking"}});
    EXPECT_EQ(transcriptText(), "Client (listening\u2026): we were thinking\n");
}

// One drawer goes through all the steps without a reset, so each call starts from the text the
// previous one left. The expected text is drawn afresh by TranscriptDocument, so this checks that
// both agree, not what the format is.
TEST_F(MeetingDrawerViewTest, ATranscriptUpdatedStepByStepReadsAsOneDrawnAtOnce) {
    // The accented letter and the emoji make bytes and characters differ: this text has 13
    // characters but 17 bytes in UTF-8. Text buffer offsets count characters, so an update working
    // in bytes would cut in the wrong place.
    const TranscriptCue first(Uuid::random(), MeetingSpeaker::adviser, 2, 4,
                              "Caf\u00e9 at 10? \U0001F600");
    const TranscriptCue second(Uuid::random(), MeetingSpeaker::client, 5, 6, "S\u00fcre.");
    const TranscriptCue early(Uuid::random(), MeetingSpeaker::client, 3, 4, "Late cue.");
    using Step = std::pair<std::vector<TranscriptCue>, TranscriptDocument::Partials>;
    // The steps cover a partial alone, a partial giving way to a cue, a growing partial beside a
    // second speaker's, a cue arriving while the other speaker still talks, and a cue that starts
    // at 3 but is delivered after the one starting at 5.
    const std::vector<Step> steps{
        {{}, {{MeetingSpeaker::adviser, "caf\u00e9"}}},
        {{first}, {{MeetingSpeaker::client, "s\u00fc"}}},
        {{first}, {{MeetingSpeaker::client, "s\u00fcre"}, {MeetingSpeaker::adviser, "and"}}},
        {{first, second}, {{MeetingSpeaker::adviser, "and"}}},
        {{first, second, early}, {}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        drawer_.renderTranscript(steps[i].first, steps[i].second);
        std::string expected;
        for (const auto& run : TranscriptDocument::render(steps[i].first, steps[i].second)) {
            expected += run.text;
        }
        EXPECT_EQ(transcriptText(), expected) << "step " << i;
    }
}

TEST_F(MeetingDrawerViewTest, ALongTranscriptShowsItsEndOnceLaidOut) {
    // The transcript has to be the visible tab, or its view gets no size and the scroll range
    // below means nothing.
    drawer_.selectTab(1);
    std::vector<TranscriptCue> cues;
    for (int i = 0; i < 80; ++i) {
        cues.emplace_back(Uuid::random(), MeetingSpeaker::client, i, i + 1,
                          "Line " + std::to_string(i));
    }
    drawer_.renderTranscript(cues, {{MeetingSpeaker::adviser, "last words"}});
    const auto adjustment = textView(false).get_vadjustment();
    // The first condition demands more text than fits. Without it a short text would pass as well:
    // with upper and page size both 700, the end is 0 and so is the starting value. With upper
    // 2000 the end would be 1300.
    auto atEnd = [&] {
        return adjustment->get_upper() > adjustment->get_page_size() &&
               adjustment->get_value() == adjustment->get_upper() - adjustment->get_page_size();
    };
    EXPECT_TRUE(test::runMainContextUntil(atEnd));
    // Laid out in full: no later pass moves it off the end.
    test::runMainContextUntil([] { return false; }, 300ms);
    EXPECT_TRUE(atEnd());

    // With everything gone the view has to return to the top rather than keep the old scroll
    // offset.
    drawer_.renderTranscript({}, {});
    test::runMainContextUntil([] { return false; }, 300ms);
    EXPECT_EQ(adjustment->get_value(), 0);
}

// Consent is checked when the button is pressed: the button stays sensitive, and the press
// explains what is missing instead of sending. After the tick the same press sends exactly one
// request.
TEST_F(MeetingDrawerViewTest, SendingToAClientWithoutConsentShowsTheErrorAndSendsNothing) {
    drawer_.setClientOptions(clients_, "c0ffee-a");
    renderIdle("", "notes");
    click(sendButton());
    EXPECT_TRUE(sent_.empty());
    Gtk::Label& status = labelWithClass("qd-drawer-status");
    EXPECT_TRUE(status.is_visible());
    EXPECT_TRUE(status.has_css_class("error"));
    EXPECT_EQ(status.get_text(),
              "Tick the client consent confirmation box first before creating a draft File Note.");

    consentCheckbox().activate();
    click(sendButton());
    EXPECT_EQ(sent_, (std::vector<SentRequest>{{"c0ffee-a", std::nullopt, true}}));
}

// The switch is disabled so the mode can't be changed by hand while recording, yet it still shows
// the mode passed to render. The header turns 65 seconds into 01:05.
TEST_F(MeetingDrawerViewTest, RecordingLocksTheModeAndInPersonHidesTheClientMeter) {
    drawer_.render(MeetingRecorderState::recording(), 65, "", MeetingCaptureMode::inPerson, "",
                   "On-device (en-US)", 12);
    std::vector<QDTabSwitchView*> switches;
    collect(drawer_, switches);
    // Index 0 is the capture mode; tabSwitch() returns the other one, at index 1.
    QDTabSwitchView& mode = *switches.at(0);
    EXPECT_EQ(mode.selectedIndex(), 1);
    EXPECT_FALSE(mode.isEnabled());
    EXPECT_FALSE(drawer_.clientMeter().is_visible());
    EXPECT_TRUE(drawer_.adviserMeter().is_visible());
    EXPECT_FALSE(pill({"Start Recording"}).is_visible());
    EXPECT_TRUE(pill({"Pause"}).is_visible());
    EXPECT_EQ(labelWithClass("qd-drawer-primary").get_text(), "Recording \u00b7 01:05");

    // Passing the online mode brings the client meter back, so the meter follows each render and
    // not the mode the recording began with.
    drawer_.render(MeetingRecorderState::paused(), 65, "", MeetingCaptureMode::onlineMeeting, "",
                   "On-device (en-US)", 12);
    EXPECT_TRUE(pill({"Resume"}).is_visible());
    EXPECT_TRUE(drawer_.clientMeter().is_visible());
}

// A meeting renders the drawer with every new word; the mode switch and the header dot are
// restyled only when the state or the mode changes them, and then they still follow.
TEST_F(MeetingDrawerViewTest, NewWordsLeaveTheSwitchAndDotAloneAndStateChangesStillShow) {
    std::vector<QDTabSwitchView*> switches;
    collect(drawer_, switches);
    QDTabSwitchView& mode = *switches.at(0);
    Gtk::Box& dot = *test::findDescendant<Gtk::Box>(
        drawer_, [](Gtk::Box& box) { return box.has_css_class("qd-drawer-dot"); });
    // Joins every state class found on the dot, so comparing with "recording" also proves that the
    // others are absent; a leftover class would give "recordingpaused".
    const auto dotClasses = [&] {
        std::string shown;
        for (const char* name : {"recording", "paused", "finished"})
            if (dot.has_css_class(name)) shown += name;
        return shown;
    };
    const auto render = [&](const MeetingRecorderState& state, MeetingCaptureMode captureMode,
                            std::size_t words) {
        drawer_.render(state, 65, "", captureMode, "", "On-device (en-US)", words);
    };

    render(MeetingRecorderState::idle(), MeetingCaptureMode::onlineMeeting, 0);
    EXPECT_TRUE(mode.isEnabled());
    EXPECT_EQ(dotClasses(), "");
    render(MeetingRecorderState::recording(), MeetingCaptureMode::onlineMeeting, 0);
    // State and mode stay the same in this loop and the word count alone moves, which is what each
    // new word does during a meeting.
    for (std::size_t words = 1; words <= 3; ++words) {
        render(MeetingRecorderState::recording(), MeetingCaptureMode::onlineMeeting, words);
        EXPECT_FALSE(mode.isEnabled());
        EXPECT_EQ(mode.selectedIndex(), 0);
        EXPECT_EQ(dotClasses(), "recording");
    }
    // Matched by its ending because the label may hold other text before the count.
    EXPECT_NE(
        test::findDescendant<Gtk::Label>(
            drawer_,
            [](Gtk::Label& label) { return label.get_text().raw().ends_with("3 words captured"); }),
        nullptr);

    render(MeetingRecorderState::paused(), MeetingCaptureMode::onlineMeeting, 3);
    EXPECT_EQ(dotClasses(), "paused");
    // State and mode change in one render, and both must show: the switch is unlocked and moves to
    // index 1, and the dot loses its last class.
    render(MeetingRecorderState::idle(), MeetingCaptureMode::inPerson, 0);
    EXPECT_TRUE(mode.isEnabled());
    EXPECT_EQ(mode.selectedIndex(), 1);
    EXPECT_EQ(dotClasses(), "");
}

TEST_F(MeetingDrawerViewTest, NoticesShowTheirTextAndTheSettingsButtonOnlyWhenAsked) {
    QDPillButton& settings = pill({"Open " + std::string(DesktopWords::soundSettings)});
    // Looks the label up by its current text on each call and gives null when no label has that
    // text.
    auto notice = [&](const std::string& text) {
        return test::findDescendant<Gtk::Label>(
            drawer_, [&](Gtk::Label& label) { return label.get_text().raw() == text; });
    };
    EXPECT_FALSE(settings.is_visible());

    drawer_.showNotice("Microphone access was denied.", true);
    ASSERT_NE(notice("Microphone access was denied."), nullptr);
    EXPECT_TRUE(notice("Microphone access was denied.")->is_visible());
    EXPECT_TRUE(settings.is_visible());

    drawer_.showNotice("Recording continues without the call audio.", false);
    EXPECT_TRUE(notice("Recording continues without the call audio.")->is_visible());
    EXPECT_FALSE(settings.is_visible());

    // An empty text and no text both mean that there is no notice. The settings button stays
    // hidden even though true is passed, since it has no place without a message.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        drawer_.showNotice("Shown first.", false);
        drawer_.showNotice(none, true);
        // The label is found by the old text, so this relies on hiding the notice without clearing
        // its text.
        EXPECT_FALSE(notice("Shown first.")->is_visible());
        EXPECT_FALSE(settings.is_visible());
    }
}

// A list asks for its entries when it is opened with none loaded. The counts are read right after
// each toggle, so the request has to be made during the call itself.
TEST_F(MeetingDrawerViewTest, OpeningAnEmptyListAsksForTheLookups) {
    int refreshes = 0;
    drawer_.onRequestLookupRefresh = [&] { ++refreshes; };
    drawer_.clientSelect().togglePopover();
    EXPECT_EQ(refreshes, 1);
    drawer_.clientSelect().togglePopover();

    drawer_.setClientOptions(clients_, std::nullopt);
    drawer_.clientSelect().togglePopover();
    // Still 1: neither closing the empty list nor opening the filled one has asked again. The
    // template list is still empty, so opening it below makes the count 2.
    EXPECT_EQ(refreshes, 1);
    drawer_.clientSelect().togglePopover();

    drawer_.templateSelect().togglePopover();
    EXPECT_EQ(refreshes, 2);
    drawer_.templateSelect().togglePopover();
}

TEST_F(MeetingDrawerViewTest, SwitchingToDarkRecoloursTheDrawerAndTheTranscript) {
    const TranscriptCue cue(Uuid::random(), MeetingSpeaker::adviser, 1, 2, "Hello.");
    drawer_.renderTranscript({cue}, {{MeetingSpeaker::client, "hi"}});
    Gtk::Label& status = labelWithClass("qd-drawer-primary");
    // Transcript colours sit in text tags, not in the style sheet, so they are read from the first
    // tag at a character offset.
    auto colourAt = [&](int offset) {
        auto tags = textView(false).get_buffer()->get_iter_at_offset(offset).get_tags();
        return tags.at(0)->property_foreground_rgba().get_value().to_string();
    };
    // "[00:01] " is 8 characters long; "Adviser: " adds 9, "Hello." 6 and the two line breaks 2,
    // which makes 25. Another time format or speaker name would move both offsets.
    const int adviserLabel = 8;  // after "[00:01] "
    const int clientLabel = 25;  // after "[00:01] Adviser: Hello.\n\n"

    // Light is forced first because the default scheme follows the desktop's setting, which may
    // already be dark.
    setScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_FALSE(drawer_.has_css_class("dark"));
    EXPECT_EQ(status.get_style_context()->get_color().to_string(), "rgb(28,28,28)");
    EXPECT_EQ(colourAt(adviserLabel), "rgb(122,118,108)");
    EXPECT_EQ(colourAt(clientLabel), "rgb(61,122,123)");

    // The transcript is not rendered again between the two schemes, so the change has to recolour
    // text already in the buffer.
    setScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    EXPECT_TRUE(drawer_.has_css_class("dark"));
    EXPECT_EQ(status.get_style_context()->get_color().to_string(), "rgb(222,221,219)");
    EXPECT_EQ(colourAt(adviserLabel), "rgb(161,158,149)");
    EXPECT_EQ(colourAt(clientLabel), "rgb(95,168,169)");
}

}  // namespace
}  // namespace quendra
