// The collapsed meeting pill, the level meters and the tab switch, built for real on a
// display, driven through their buttons and read back from what they draw.

#include <gtest/gtest.h>

#include <vector>

#include "app/meeting/collapsed_meeting_pill_view.hpp"
#include "app/widgets/audio_level_bar_view.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/qd_tab_switch_view.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/widget_pixels.hpp"

namespace quendra {
namespace {

using test::renderedPixel;
using test::rgb;
using test::sameColor;

// Puts one widget at a time in a real window, so that sizes and pixels come from a true layout.
// The widgets under test are locals of the test bodies and are destroyed before the fixture's
// window and box, which are members.
class MeetingWidgetsTest : public ::testing::Test {
  protected:
    // Light is forced here because the expected colours are fixed numbers; without it they would
    // depend on the desktop's own setting.
    void SetUp() override {
        BrandResources::installStyleSheet();
        setScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
        window_.set_default_size(400, 120);
    }
    // The style manager is shared by the whole process, so a test that ends in dark would
    // otherwise hand that scheme to the next one.
    void TearDown() override { setScheme(ADW_COLOR_SCHEME_DEFAULT); }

    // Draining the main loop lets the work queued by the switch run before the caller reads a
    // colour.
    static void setScheme(AdwColorScheme scheme) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        test::drainMainContext();
    }

    // Returns once the widget has a width. Before its first allocation a widget measures 0, and
    // neither the pixel reads nor the size checks would mean anything. ASSERT_TRUE needs a
    // function returning void, as this one is.
    void show(Gtk::Widget& widget) {
        box_.append(widget);
        window_.set_child(box_);
        window_.present();
        ASSERT_TRUE(test::runMainContextUntil([&] { return widget.get_width() > 0; }));
    }

    // Presses a button as the keyboard or an assistive tool does; the click lands once the
    // button's press has run its course on the main loop.
    static void press(Gtk::Widget& button) { gtk_widget_activate(button.gobj()); }

    // Must stay declared ahead of the window and the box: members are initialised in declaration
    // order, so the comma expression starts GTK before either widget is constructed.
    const bool gtkReady_ = (test::ensureGtk(), true);
    Gtk::Window window_;
    Gtk::Box box_{Gtk::Orientation::VERTICAL};
};

// Handed to the meter as its fill colour and called again for the expected values, so the test
// compares what is drawn with the very function the meter was given.
Gdk::RGBA adviserFill(bool dark) {
    return dark ? rgb(161, 158, 149) : rgb(122, 118, 108);
}

TEST_F(MeetingWidgetsTest, MeterFillsInProportionHeldToTheTrackAndRecolours) {
    AudioLevelBarView meter(adviserFill);
    meter.set_size_request(200, 10);
    // Without expansion and aligned to the start, the meter keeps its requested 200 instead of
    // stretching over the 400-wide window. The fill widths below count on that.
    meter.set_hexpand(false);
    meter.set_halign(Gtk::Align::START);
    show(meter);
    const Gdk::RGBA lightTrack = rgb(229, 229, 227);
    // At the requested height of 10 the middle is row 5. A centred track 6 high covers rows 2 to
    // 7, so the later read at middle - 4, row 1, falls just above it.
    const int middle = meter.get_height() / 2;

    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 100, middle), lightTrack));

    // The level is kept as given and only the drawn width is limited: 1.7 × 200 would be 340, held
    // to the track's 200.
    meter.setLevel(1.7f);
    EXPECT_EQ(meter.level(), 1.7f);
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 200);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 196, middle), adviserFill(false)));

    // The lower bound works the same way: -0.2 × 200 would be -40, and the fill stays at 0 while
    // level() still returns -0.2.
    meter.setLevel(-0.2f);
    EXPECT_EQ(meter.level(), -0.2f);
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 0);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 4, middle), lightTrack));

    // The track is 6 high and vertically centred: above it nothing is drawn.
    EXPECT_EQ(renderedPixel(meter, 100, middle - 4).get_alpha(), 0);

    // Half of 200 puts the edge of the fill at 100, so the reads at 90 and 110 lie on either side
    // of it.
    meter.setLevel(0.5f);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 90, middle), adviserFill(false)));
    EXPECT_TRUE(sameColor(renderedPixel(meter, 110, middle), lightTrack));
    // The level is not set again, so the fill must follow the new width by itself: 0.5 × 300 =
    // 150, with reads at 140 and 160 around that edge.
    meter.set_size_request(300, 10);
    ASSERT_TRUE(test::runMainContextUntil([&] { return meter.get_width() == 300; }));
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 150);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 140, middle), adviserFill(false)));
    EXPECT_TRUE(sameColor(renderedPixel(meter, 160, middle), lightTrack));

    setScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    EXPECT_TRUE(sameColor(renderedPixel(meter, 140, middle), adviserFill(true)));
    EXPECT_TRUE(sameColor(renderedPixel(meter, 160, middle), rgb(45, 45, 45)));
}

TEST_F(MeetingWidgetsTest, TabSwitchReportsClicksOnlyWhileEnabled) {
    QDTabSwitchView tabs({"In person", "Online"});
    std::vector<int> reported;
    tabs.onSelectionChanged = [&](int index) { reported.push_back(index); };
    show(tabs);
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_TRUE(tabs.isEnabled());
    // Equal widths.
    EXPECT_EQ(tabs.button(0).get_width(), tabs.button(1).get_width());
    EXPECT_EQ(tabs.button(0).get_height(), 28);

    // Disabling the switch does not stop the button's own click. This separate handler shows when
    // the click has landed; without it, an empty report list could just mean that nothing had
    // happened yet.
    int clicksOnSecond = 0;
    tabs.button(1).signal_clicked().connect([&] { ++clicksOnSecond; });
    tabs.setEnabled(false);
    press(tabs.button(1));
    ASSERT_TRUE(test::runMainContextUntil([&] { return clicksOnSecond == 1; }));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(tabs.selectedIndex(), 0);

    tabs.setEnabled(true);
    press(tabs.button(1));
    ASSERT_TRUE(test::runMainContextUntil([&] { return !reported.empty(); }));
    // Comparing the whole list also shows that the click made while disabled was dropped, not kept
    // back and reported on enabling.
    EXPECT_EQ(reported, (std::vector<int>{1}));
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_TRUE(tabs.button(1).has_css_class("selected"));
    EXPECT_FALSE(tabs.button(0).has_css_class("selected"));
}

TEST_F(MeetingWidgetsTest, TabSwitchSelectedFromOutsideRestylesWithoutReporting) {
    QDTabSwitchView tabs({"Notes", "Transcript"});
    int reports = 0;
    tabs.onSelectionChanged = [&](int) { ++reports; };
    show(tabs);
    const int middle = tabs.button(0).get_height() / 2;
    // Column 3 is close to the button's left edge, so the read takes the background and not the
    // label. The selected tab has a white tile; the other draws nothing there, hence alpha 0.
    EXPECT_TRUE(sameColor(renderedPixel(tabs.button(0), 3, middle), rgb(255, 255, 255)));
    EXPECT_EQ(renderedPixel(tabs.button(1), 3, middle).get_alpha(), 0);

    tabs.setSelectedIndex(1);
    tabs.applyStyle();
    tabs.setSelectedIndex(7);  // out of range: ignored
    // Anything queued by the three calls above gets its chance to run, so a late report would
    // still be counted.
    test::drainMainContext();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_TRUE(sameColor(renderedPixel(tabs.button(1), 3, middle), rgb(255, 255, 255)));
    EXPECT_EQ(renderedPixel(tabs.button(0), 3, middle).get_alpha(), 0);
    EXPECT_TRUE(sameColor(tabs.button(1).get_style_context()->get_color(), rgb(28, 28, 28)));
    EXPECT_TRUE(sameColor(tabs.button(0).get_style_context()->get_color(), rgb(85, 85, 85)));

    // No method of the switch is called after this, so the new colours must come from the scheme
    // change alone.
    setScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    EXPECT_TRUE(sameColor(renderedPixel(tabs.button(1), 3, middle), rgb(28, 28, 28)));
    EXPECT_TRUE(sameColor(tabs.button(1).get_style_context()->get_color(), rgb(222, 221, 219)));
    EXPECT_TRUE(sameColor(tabs.button(0).get_style_context()->get_color(), rgb(187, 187, 187)));
}

TEST_F(MeetingWidgetsTest, PillShowsResumeAndTheAmberDotOnlyWhilePaused) {
    CollapsedMeetingPillView pill;
    show(pill);
    auto* dot = test::findDescendant<Gtk::Widget>(
        pill, [](Gtk::Widget& w) { return w.has_css_class("qd-pill-dot"); });
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(pill.timerText(), "00:00");
    EXPECT_EQ(dot->get_width(), 9);
    // In GTK 4 get_width() leaves out CSS border and padding, while the allocation includes them.
    // The buttons are therefore measured by allocation, as they appear on screen.
    EXPECT_EQ(pill.pauseButton().get_allocation().get_height(), 26);
    EXPECT_EQ(pill.pauseButton().get_allocation().get_width(), 60);
    EXPECT_EQ(pill.stopButton().get_allocation().get_width(), 52);
    EXPECT_EQ(pill.expandButton().get_allocation().get_width(), 58);

    const MeetingSessionRecord record(Uuid::random(), "Review", MeetingCaptureMode::inPerson, {},
                                      {}, "", {});
    struct Case {
        MeetingRecorderState state;
        double elapsed;
        const char* clock;
        const char* pauseTitle;
        bool paused;
    };
    // The elapsed seconds cover both clock forms: 65 gives 01:05, and 3723 = 3600 + 2 × 60 + 3
    // gives 1:02:03, with the hour unpadded. The rows after the paused one check that Resume and
    // the amber dot are taken back.
    const Case cases[] = {
        {MeetingRecorderState::recording(), 65, "01:05", "Pause", false},
        {MeetingRecorderState::paused(), 3723, "1:02:03", "Resume", true},
        {MeetingRecorderState::finished(record), 80, "01:20", "Pause", false},
        {MeetingRecorderState::idle(), 0, "00:00", "Pause", false},
    };
    for (bool dark : {false, true}) {
        setScheme(dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        for (const auto& c : cases) {
            pill.update(c.state, c.elapsed);
            EXPECT_EQ(pill.timerText(), c.clock);
            EXPECT_EQ(pill.pauseButton().titleText(), c.pauseTitle);
            EXPECT_EQ(pill.showsPausedDot(), c.paused);
            // The dot is drawn in every state and only its colour changes, so showsPausedDot()
            // tells of the amber colour, not of visibility. Pixel 4, 4 is the centre of a dot 9
            // wide.
            const auto expected =
                c.paused ? BrandResources::noticeWarnBorder(dark) : BrandResources::errorFill(dark);
            EXPECT_TRUE(sameColor(renderedPixel(*dot, 4, 4), expected))
                << c.clock << (dark ? " dark" : " light");
        }
    }
}

TEST_F(MeetingWidgetsTest, PillButtonsRaiseTheirCallbacks) {
    CollapsedMeetingPillView pill;
    std::vector<std::string> raised;
    pill.onPauseToggle = [&] { raised.push_back("pause"); };
    pill.onStop = [&] { raised.push_back("stop"); };
    pill.onExpand = [&] { raised.push_back("expand"); };
    show(pill);
    press(pill.pauseButton());
    // Waiting after each press makes the recorded order that of the presses, and the final
    // comparison then rules out a callback raised twice or by the wrong button.
    ASSERT_TRUE(test::runMainContextUntil([&] { return raised.size() == 1; }));
    press(pill.stopButton());
    ASSERT_TRUE(test::runMainContextUntil([&] { return raised.size() == 2; }));
    press(pill.expandButton());
    ASSERT_TRUE(test::runMainContextUntil([&] { return raised.size() == 3; }));
    EXPECT_EQ(raised, (std::vector<std::string>{"pause", "stop", "expand"}));
}

}  // namespace
}  // namespace quendra
