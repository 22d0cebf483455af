// The meeting workspace of one real browser window: its drawer, pill and toolbar button
// driven by a recorder on stand-in engines, the way the application controller drives them.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/browser/browser_window_controller.hpp"
#include "core/configuration/key_value_store.hpp"
#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "core/speech/on_device_transcriber.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/temporary_directory.hpp"
#include "tests/support/widget_pixels.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using Kind = MeetingRecorderState::Kind;

// Runs one window controller and one recorder against fakes that share log_. Members are built
// from top to bottom, so log_ comes before the fakes made with it, and store_ before the settings_
// that read it.
class BrowserWindowMeetingTest : public ::testing::Test {
  protected:
    // GTK has to be up before a test makes any widget. The recorder reads the real system clock,
    // while its ticks come from timer_, which a test fires by hand.
    void SetUp() override {
        test::ensureGtk();
        recorder_ =
            MeetingRecorderCoordinator::create({capture_, *transcriber_, indicator_, timer_,
                                                [] { return std::chrono::system_clock::now(); },
                                                [](const std::string&) {}, downloads_.path()});
    }

    // The frame lets go of the root widget before the controller goes, so the controller takes
    // down its widgets itself instead of finding them destroyed with the frame. frame_ is null
    // when a test never called open(). The drain runs what the teardown queued, so that none of it
    // reaches the next test.
    void TearDown() override {
        if (frame_) frame_->unset_child();
        window_.reset();
        frame_.reset();
        test::drainMainContext();
    }

    // Builds the window, wires it to the recorder and presents it. The state callback reads
    // window_ at each call rather than keeping a copy, so window_ must be set whenever the
    // recorder changes state.
    BrowserWindowController& open(bool isPopup) {
        // The fields go by position: no address to load comes first and no splash comes last. The
        // two flags in the middle are opposites, so a pop-up swaps both.
        BrowserWindowController::Options options{
            std::nullopt, std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            !isPopup,     isPopup,
            std::nullopt, false};
        window_ = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        window_->wireMeetingCallbacks(recorder_);
        // As the application controller does on every change of the recorder.
        recorder_->onStateChanged = [this] { window_->updateMeetingUI(*recorder_); };
        // The root widget needs a presented toplevel: without one nothing is mapped or given a
        // width, and the checks of the drawer on screen would have nothing to read.
        frame_ = std::make_unique<Gtk::Window>();
        frame_->set_default_size(1200, 800);
        frame_->set_child(window_->rootWidget());
        frame_->present();
        // The recorder has not changed yet, so its callback has not run; this call gives the
        // toolbar button and pill their first state.
        window_->updateMeetingUI(*recorder_);
        return *window_;
    }

    // Needs open() first. The tap makes the transcriber ask for an engine, which sets engine_; the
    // fakes then finish only when told to, the engine's preparation before the capture's start. A
    // failed ASSERT here leaves this helper only, and the calling test goes on.
    void startFromTheDrawer() {
        window_->meetingDrawer().onStartTapped("Annual review", MeetingCaptureMode::onlineMeeting);
        engine_->completePrepare(std::string("On-device (en-US)"));
        capture_.completeStart();
        ASSERT_EQ(state(), Kind::recording);
    }

    // The caller owns the engine; engine_ is a plain pointer to the latest one made and is good
    // only as long as that owner keeps it.
    std::unique_ptr<SpeechEngine> makeEngine() {
        auto made = std::make_unique<FakeSpeechEngine>(log_);
        engine_ = made.get();
        return made;
    }

    Kind state() const { return recorder_->session().state().kind(); }
    // Dereferences the button, so it is only for windows that have one: a pop-up returns null
    // there.
    Glib::ustring toolbarTitle() {
        auto* label = test::findDescendant<Gtk::Label>(*window_->meetingToolbarButton());
        return label ? label->get_text() : "";
    }
    Glib::ustring toolbarIcon() {
        auto* image = test::findDescendant<Gtk::Image>(*window_->meetingToolbarButton());
        return image ? image->get_icon_name() : "";
    }
    // Reads the pill's own visible flag, which changes at once, so a test can check it without
    // running the main loop.
    bool pillShown() const { return window_->collapsedMeetingPill().get_visible(); }
    // What a user sees of the drawer once any slide has ended.
    bool drawerOnScreen() const {
        // Both halves are needed: a widget can be mapped before it has been given a size, and it
        // can keep its last width after it is unmapped.
        return window_->meetingDrawer().get_mapped() && window_->meetingDrawer().get_width() > 0;
    }
    // Lets both slides run their course, so that an end that hides the drawer has come,
    // then waits for the window to lay the drawer out: a loaded machine maps it late.
    bool drawerShownAfterTheSlide() {
        // The slides are waited for first because the drawer may already be on screen: checked at
        // once, the condition would hold before a late end of a closing slide could hide it.
        letTheSlidesRun();
        return test::runMainContextUntil([&] { return drawerOnScreen(); });
    }
    // Waiting out the slides first also catches a drawer that is hidden now but would still slide
    // in.
    bool drawerHiddenAfterTheSlide() {
        letTheSlidesRun();
        return test::runMainContextUntil([&] { return !drawerOnScreen(); });
    }
    // Waits for the sum of both durations and not just the longer, which covers a close and a
    // reopen that follow each other.
    void letTheSlidesRun() {
        bool over = false;
        Glib::signal_timeout().connect_once(
            [&] { over = true; }, BrowserWindowController::meetingDrawerOpeningMilliseconds +
                                      BrowserWindowController::meetingDrawerClosingMilliseconds);
        test::runMainContextUntil([&] { return over; });
    }

    CallLog log_;
    FakeAudioCapture capture_{log_};
    // Null until the transcriber first asks for an engine, which a start brings about.
    FakeSpeechEngine* engine_ = nullptr;
    // Both factories make the same fake, so whichever one the transcriber calls, engine_ ends up
    // pointing at the engine in use.
    std::shared_ptr<OnDeviceTranscriber> transcriber_ = OnDeviceTranscriber::create(
        SpeechEngineKind::streaming, [this] { return makeEngine(); },
        [this] { return makeEngine(); });
    FakeRecordingIndicator indicator_{log_};
    FakeRepeatingTimer timer_{log_};
    testing::TemporaryDirectory downloads_{"quendra-downloads"};
    std::shared_ptr<MeetingRecorderCoordinator> recorder_;
    // Settings live in memory and go with the fixture, so no test sees what another one stored.
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    std::shared_ptr<BrowserWindowController> window_;
    std::unique_ptr<Gtk::Window> frame_;
};

// Walks one meeting through start, collapse, pause, expand and stop. The pill and the open drawer
// take turns: the pill shows only while a meeting runs or is paused and the drawer is closed.
TEST_F(BrowserWindowMeetingTest, PillAndToolbarButtonFollowTheMeetingWhileTheDrawerIsClosed) {
    BrowserWindowController& window = open(false);
    // The leading space is part of the label's text, and the comparison is exact.
    EXPECT_EQ(toolbarTitle(), " Record");
    EXPECT_EQ(toolbarIcon(), "audio-input-microphone-symbolic");
    EXPECT_FALSE(pillShown());

    window.setMeetingDrawerOpen(true, true);
    startFromTheDrawer();
    // Read straight after the start, so the elapsed time is still zero.
    EXPECT_EQ(toolbarTitle(), " 00:00");
    EXPECT_EQ(toolbarIcon(), "media-record-symbolic");
    EXPECT_FALSE(pillShown()) << "the open drawer has the meeting";

    // Collapsed: the pill comes with the next refresh, such as the clock's tick.
    window.setMeetingDrawerOpen(false, true);
    EXPECT_FALSE(window.isMeetingDrawerOpen());
    timer_.fire();
    EXPECT_TRUE(pillShown());
    EXPECT_TRUE(drawerHiddenAfterTheSlide());

    // Calling the pill's callback stands for pressing its button: what is checked is what the
    // window hooked up to it.
    window.collapsedMeetingPill().onPauseToggle();
    EXPECT_EQ(state(), Kind::paused);
    EXPECT_EQ(toolbarIcon(), "media-playback-pause-symbolic");
    EXPECT_TRUE(pillShown());

    // Expanding hides the pill at once, before the drawer's slide has ended.
    window.collapsedMeetingPill().onExpand();
    EXPECT_TRUE(window.isMeetingDrawerOpen());
    EXPECT_FALSE(pillShown());
    EXPECT_TRUE(drawerShownAfterTheSlide());

    window.setMeetingDrawerOpen(false, true);
    // A refresh by hand does here what the tick did above: it brings the pill back, so that the
    // stop comes from a pill that is in use.
    window.updateMeetingUI(*recorder_);
    window.collapsedMeetingPill().onStop();
    EXPECT_EQ(state(), Kind::finished);
    EXPECT_FALSE(pillShown());
    EXPECT_EQ(toolbarTitle(), " Record");
    EXPECT_EQ(toolbarIcon(), "audio-input-microphone-symbolic");
}

// "New" never drops a meeting that did not reach the web application without asking; the
// question is the desktop's own dialog, with keeping the meeting as its default.
TEST_F(BrowserWindowMeetingTest, NewAsksBeforeDroppingAMeetingThatWasNeverSent) {
    BrowserWindowController& window = open(false);
    window.setMeetingDrawerOpen(true, true);
    startFromTheDrawer();
    // The notes show what each answer did: they must outlast "cancel" and be empty after
    // "discard", which the state alone would not prove.
    recorder_->setAdviserNotes("Call Ruth back on Friday");
    recorder_->stopRecording();
    ASSERT_EQ(state(), Kind::finished);

    // Finds the dialog among all of the process's toplevels, since the drawer hands out no pointer
    // to it. It runs the main loop until one shows and returns null if none does, which the
    // callers assert on before using it.
    const auto question = [] {
        AdwMessageDialog* found = nullptr;
        test::runMainContextUntil([&] {
            GListModel* toplevels = gtk_window_get_toplevels();
            for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !found; ++i) {
                // The list model returns a new reference, dropped again at the end of each turn.
                // The pointer kept in found stays usable because GTK holds its own reference to a
                // toplevel until it is destroyed.
                auto* window = GTK_WIDGET(g_list_model_get_item(toplevels, i));
                if (ADW_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(window))
                    found = ADW_MESSAGE_DIALOG(window);
                g_object_unref(window);
            }
            return found != nullptr;
        });
        return found;
    };
    window.meetingDrawer().onNewMeetingTapped();
    AdwMessageDialog* dialog = question();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(adw_message_dialog_get_heading(dialog), "Start a New Meeting?");
    EXPECT_STREQ(adw_message_dialog_get_default_response(dialog), "cancel");
    // Emits the response directly, and its handlers run before the call returns, so the state can
    // be checked on the next line.
    adw_message_dialog_response(dialog, "cancel");
    EXPECT_EQ(state(), Kind::finished);
    EXPECT_EQ(recorder_->session().adviserNotes(), "Call Ruth back on Friday");

    window.meetingDrawer().onNewMeetingTapped();
    dialog = question();
    ASSERT_NE(dialog, nullptr);
    adw_message_dialog_response(dialog, "discard");
    EXPECT_EQ(state(), Kind::idle);
    EXPECT_EQ(recorder_->session().adviserNotes(), "");

    // Nothing left to lose: no question.
    window.meetingDrawer().onNewMeetingTapped();
    EXPECT_EQ(state(), Kind::idle);
}

// The Online / In-Person choice belongs to the meeting: a redraw of the drawer, as typing
// notes makes, keeps it, and the drawer's start button records with it.
TEST_F(BrowserWindowMeetingTest, TheChosenModeSurvivesTypingAndStartsTheRecording) {
    BrowserWindowController& window = open(false);
    window.setMeetingDrawerOpen(true, true);
    MeetingDrawerView& drawer = window.meetingDrawer();
    // Looks the button up at each use instead of keeping a pointer, because a redraw may change
    // which button bears the text.
    const auto pill = [&](const char* text) {
        return test::findDescendant<QDPillButton>(
            drawer, [text](QDPillButton& button) { return button.labelText == text; });
    };
    // Matched by the label inside it; the cast gives null for a button with no child or another
    // kind of child, which then does not match.
    auto* inPerson = test::findDescendant<Gtk::Button>(drawer, [](Gtk::Button& button) {
        auto* label = dynamic_cast<Gtk::Label*>(button.get_child());
        return label && label->get_text() == "In-Person (Mic)";
    });
    auto* notes = test::findDescendant<Gtk::TextView>(
        drawer, [](Gtk::TextView& view) { return view.has_css_class("qd-drawer-notes"); });
    ASSERT_NE(inPerson, nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(pill("Start Recording"), nullptr);

    g_signal_emit_by_name(inPerson->gobj(), "clicked");
    // Setting the buffer's text emits the same change signal as typing does, and so causes the
    // redraw this test is about.
    notes->get_buffer()->set_text("Retire in 8 years");
    EXPECT_EQ(recorder_->session().mode(), MeetingCaptureMode::inPerson)
        << "typing notes redrew the drawer with the mode it had before";

    // Starts with the drawer's own button and not with startFromTheDrawer(), which passes
    // onlineMeeting itself and would hide a lost choice.
    g_signal_emit_by_name(pill("Start Recording")->gobj(), "clicked");
    engine_->completePrepare(std::string("On-device (en-US)"));
    capture_.completeStart();
    ASSERT_EQ(state(), Kind::recording);
    EXPECT_EQ(recorder_->session().mode(), MeetingCaptureMode::inPerson);
}

// The drawer was never opened, so starting the meeting shows the pill. The second argument says
// whether a pill may stay behind: false takes it away in the call itself, without waiting for a
// refresh.
TEST_F(BrowserWindowMeetingTest, ClosingWithoutThePillHidesItAtOnce) {
    BrowserWindowController& window = open(false);
    startFromTheDrawer();
    EXPECT_TRUE(pillShown());
    window.setMeetingDrawerOpen(false, false);
    EXPECT_FALSE(pillShown());
}

// The main loop does not run between the close and the reopen, so the closing slide is still under
// way when the drawer opens again. Its end must not hide the drawer, and the final width must be
// the full one, not a width from the middle of a slide.
TEST_F(BrowserWindowMeetingTest, ClosingAndAtOnceReopeningLeavesTheDrawerOpen) {
    BrowserWindowController& window = open(false);
    window.setMeetingDrawerOpen(true, true);
    ASSERT_TRUE(drawerShownAfterTheSlide());
    window.setMeetingDrawerOpen(false, true);
    window.setMeetingDrawerOpen(true, true);
    EXPECT_TRUE(window.isMeetingDrawerOpen());
    EXPECT_TRUE(drawerShownAfterTheSlide()) << "the closing slide's end hid the reopened drawer";
    EXPECT_EQ(window.meetingDrawer().get_width(), BrowserWindowController::meetingDrawerWidth);
}

// Tries both ways in, the direct call and the pill's expand callback. The wait at the end would
// reveal a drawer that slid in later although the flag said closed.
TEST_F(BrowserWindowMeetingTest, APopUpWindowNeverOpensTheDrawer) {
    BrowserWindowController& window = open(true);
    EXPECT_EQ(window.meetingToolbarButton(), nullptr);
    window.setMeetingDrawerOpen(true, true);
    EXPECT_FALSE(window.isMeetingDrawerOpen());
    window.collapsedMeetingPill().onExpand();
    EXPECT_FALSE(window.isMeetingDrawerOpen());
    EXPECT_TRUE(drawerHiddenAfterTheSlide());
}

// Nothing the meeting shows in the drawer may change its width or make the window grow:
// the page beside it would reflow and the window creep with every state.
TEST_F(BrowserWindowMeetingTest, NoStateOrNoticeChangesTheDrawersWidthOrTheWindowsSize) {
    BrowserWindowController& window = open(false);
    window.setMeetingDrawerOpen(true, true);
    ASSERT_TRUE(drawerShownAfterTheSlide());
    MeetingDrawerView& drawer = window.meetingDrawer();
    Gtk::Widget& content = *frame_->get_child();
    // Lets a frame pass so that the sizes read next are settled ones; they are the measure for
    // every later step.
    test::waitForNextFrame(*frame_);
    const int windowWidth = frame_->get_width();
    const int windowHeight = frame_->get_height();

    const std::string longText =
        "Recovered an unfinished meeting from 16 Dec, 9:15 AM. The transcript and notes were "
        "kept; send or save them before you start another meeting, or they are replaced.";
    const DesktopMeetingUploadResult sent("a-1", std::string("note-7"), std::string("g-1"),
                                          "promoted", std::nullopt, {},
                                          std::string("Hi Adam,\nthanks for today."));
    // The name goes into failure messages; enter moves the meeting or the drawer on from wherever
    // the step before left it.
    struct Step {
        const char* state;
        std::function<void()> enter;
    };
    // The order matters, since the steps build on each other: pausing needs the recording, sending
    // needs the stopped meeting. Both notices come last, on top of the sent state.
    const Step steps[] = {
        {"idle", [] {}},
        {"recording", [&] { startFromTheDrawer(); }},
        {"paused", [&] { recorder_->togglePauseResume(); }},
        {"stopped, ready to send", [&] { recorder_->stopRecording(); }},
        {"sending", [&] { drawer.setUploadInProgress(true); }},
        {"send failed", [&] { drawer.showUploadError(longText); }},
        {"sent", [&] { drawer.setUploadSucceeded(sent); }},
        {"recovery notice", [&] { drawer.showNotice(longText, false); }},
        {"notice with the settings button", [&] { drawer.showNotice(longText, true); }},
    };
    for (const Step& step : steps) {
        step.enter();
        // Sizes change with the next layout, so without this wait get_width() would still give the
        // width of the step before.
        test::waitForNextFrame(*frame_);
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        // The -1 asks for the width with no height given. Minimum and natural must both equal the
        // fixed width: a larger minimum would push the page aside, and a natural width that varied
        // would let the drawer follow its text.
        drawer.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        EXPECT_EQ(minimum, BrowserWindowController::meetingDrawerWidth) << step.state;
        EXPECT_EQ(natural, BrowserWindowController::meetingDrawerWidth) << step.state;
        EXPECT_EQ(drawer.get_width(), BrowserWindowController::meetingDrawerWidth) << step.state;
        // Held to its width, the drawer still shows all it holds: nothing runs past its edge
        // (the scroll bar floats over the content and is no part of it).
        for (Gtk::Widget* shown : test::findDescendants<Gtk::Widget>(drawer)) {
            graphene_rect_t bounds;
            // Leaves out what is not drawn, anything inside a scroll bar, and widgets whose bounds
            // cannot be worked out relative to the drawer.
            if (!shown->is_drawable() ||
                gtk_widget_get_ancestor(shown->gobj(), GTK_TYPE_SCROLLBAR) ||
                !gtk_widget_compute_bounds(shown->gobj(), GTK_WIDGET(drawer.gobj()), &bounds))
                continue;
            // The bounds are in the drawer's coordinates, so x plus width is the right edge. Half
            // a pixel allows for fractions: were the drawer 400 wide, an edge at 400.4 would pass
            // and one at 401 would fail.
            EXPECT_LE(bounds.origin.x + bounds.size.width, drawer.get_width() + 0.5)
                << step.state << ": " << G_OBJECT_TYPE_NAME(shown->gobj()) << " "
                << (GTK_IS_LABEL(shown->gobj()) ? gtk_label_get_text(GTK_LABEL(shown->gobj())) : "");
        }
        // What the window's content needs must fit the window as it is, or it grows.
        content.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        EXPECT_LE(minimum, windowWidth) << step.state;
        // Height is asked for at the window's real width, because wrapped text needs more lines
        // the narrower it is.
        content.measure(Gtk::Orientation::VERTICAL, windowWidth, minimum, natural, ignored,
                        ignored);
        EXPECT_LE(minimum, content.get_height()) << step.state;
        EXPECT_EQ(frame_->get_width(), windowWidth) << step.state;
        EXPECT_EQ(frame_->get_height(), windowHeight) << step.state;
    }
}

}  // namespace
}  // namespace quendra
