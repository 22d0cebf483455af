/*
 * Runs a browser window controller in a real GTK window against a local page server and checks
 * what comes over the page: splash, offline screen, toast, find bar, lock cover and mandatory
 * update screen. The path picks the situation: "/page" loads and ends with a known title, while
 * "/hang" never answers and keeps the load pending. Page loads, timers and fades move on only
 * while the main context runs, so the tests spin it until a condition holds, and check directly
 * what a call changes at once. Covers are judged by sibling order, sensitivity, picking and real
 * key presses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/browser/browser_window_controller.hpp"
#include "app/browser/splash_overlay_view.hpp"
#include "app/updates/mandatory_update_overlay_view.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/desktop_words.hpp"
#include "core/configuration/key_value_store.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/test_page_server.hpp"
#include "tests/support/widget_pixels.hpp"
#include "tests/support/window_delegate_stub.hpp"

namespace quendra {
namespace {

// Holds the server, the settings and one window at a time. Members go in reverse order, so
// server_, declared first, outlasts the controller whose page loads from it.
class BrowserWindowOverlaysTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureGtk(); }

    // window_ is null in a test that never opened one. The root widget is taken out of the window
    // first, so the controller and not the window's destruction ends its life, and the drain
    // finishes what that queued.
    void TearDown() override {
        if (window_) window_->unset_child();
        controller_.reset();
        window_.reset();
        test::drainMainContext();
    }

    // Takes a path on the test server, not a full address. The load is only under way when this
    // returns, so callers wait for the state they need. The returned reference is good until the
    // next open() or the teardown.
    BrowserWindowController& open(const std::string& path, bool showSplash) {
        BrowserWindowController::Options options{
            Url::parse(server_.url(path)),
            std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            true,
            false,
            std::nullopt,
            showSplash};
        controller_ = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        window_ = std::make_unique<Gtk::Window>();
        window_->set_default_size(900, 700);
        window_->set_child(controller_->rootWidget());
        window_->present();
        return *controller_;
    }

    bool isLoading() const { return controller_->webView().isLoading(); }
    std::string title() const { return controller_->webView().title(); }
    // The engine's own view, for what only a test asks of it.
    WebKitWebView* engineView() const {
        return WEBKIT_WEB_VIEW(controller_->webView().widget().gobj());
    }
    // Both halves count: a view also reports that it is not loading before a load begins or after
    // one fails, and only the title proves that the test page arrived.
    bool pageShown() const { return !isLoading() && title() == test::TestPageServer::pageTitle; }
    // Null once the splash widget is out of the tree. That can be later than isShowingSplash()
    // turning false, so the tests check the two apart.
    SplashOverlayView* splashInTree() {
        return test::findDescendant<SplashOverlayView>(controller_->rootWidget());
    }

    test::TestPageServer server_;
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    std::shared_ptr<BrowserWindowController> controller_;
    std::unique_ptr<Gtk::Window> window_;
};

TEST_F(BrowserWindowOverlaysTest, SplashLeavesTheWindowAfterItsSafetyTimerWhenThePageNeverLoads) {
    auto& window = open("/hang", true);
    ASSERT_TRUE(window.isShowingSplash());
    ASSERT_NE(splashInTree(), nullptr);

    // The page stays silent, so the splash can go only by its own timer, and the wait has to last
    // longer than that timer.
    EXPECT_TRUE(test::runMainContextUntil([&] { return splashInTree() == nullptr; }));
    EXPECT_FALSE(window.isShowingSplash());
    EXPECT_TRUE(isLoading());  // the page never answered: the timer took the splash away
}

TEST_F(BrowserWindowOverlaysTest, SplashLeavesOnceTheFirstPageHasLoaded) {
    auto& window = open("/page", true);
    ASSERT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    // The flag is already down when the page has loaded, while the widget may stay a little
    // longer, so its removal is waited for on the next line.
    EXPECT_FALSE(window.isShowingSplash());
    EXPECT_TRUE(test::runMainContextUntil([&] { return splashInTree() == nullptr; }));
}

TEST_F(BrowserWindowOverlaysTest, CrashedPageShowsTheOfflineScreenAndTryAgainReloadsIt) {
    auto& window = open("/page", false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    ASSERT_FALSE(window.isShowingOfflineView());

    // Ends the web process from outside, which WebKit reports to the view like a crash; the report
    // comes through the main loop, hence the wait.
    webkit_web_view_terminate_web_process(engineView());
    ASSERT_TRUE(test::runMainContextUntil([&] { return window.isShowingOfflineView(); }));

    auto* tryAgain = test::findDescendant<QDPillButton>(
        window.rootWidget(), [](QDPillButton& button) { return button.labelText == "Try Again"; });
    ASSERT_NE(tryAgain, nullptr);
    // Being in the tree is not enough, as a button in a hidden overlay would be found too;
    // drawable means that it is visible and mapped.
    ASSERT_TRUE(tryAgain->is_drawable());
    g_signal_emit_by_name(tryAgain->gobj(), "clicked");
    EXPECT_FALSE(window.isShowingOfflineView());
    // The reload has to be seen starting first: the title may still be that of the page loaded
    // before, so pageShown() could hold before anything was loaded again.
    EXPECT_TRUE(test::runMainContextUntil([&] { return isLoading(); }));
    EXPECT_TRUE(test::runMainContextUntil([&] { return pageShown(); })) << "showing " << title();
    EXPECT_FALSE(window.isShowingOfflineView());
}

TEST_F(BrowserWindowOverlaysTest, ZoomStepsStopAtTheLimitsOfTheRealView) {
    auto& window = open("/page", false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    // Each step is 0.1, so 15 steps from 1.0 would reach 2.5 without the upper limit of 2.0.
    for (int i = 0; i < 15; ++i) window.zoomIn();
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 2.0);
    // From 2.0, 20 steps down would end at 0.0; the lower limit stops them at 0.7.
    for (int i = 0; i < 20; ++i) window.zoomOut();
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 0.7);
    // One step back up gives 0.8 at once, so the steps spent against the limit were not saved up.
    window.zoomIn();
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 0.8);
    window.resetZoom();
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 1.0);
}

TEST_F(BrowserWindowOverlaysTest, CopyingTheLinkPutsTheAddressOnTheClipboardAndSaysSo) {
    // A controller with no address and no window around it, enough to show that copying does
    // nothing then, not even raise the toast.
    BrowserWindowController blank(
        {std::nullopt, std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()), false,
         false, std::nullopt, false},
        settings_);
    blank.copyCurrentURL();
    EXPECT_FALSE(blank.downloadToast().isPresented());  // no address, nothing to copy

    auto& window = open("/page", false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    window.copyCurrentURL();
    EXPECT_TRUE(window.downloadToast().isPresented());
    EXPECT_EQ(window.downloadToast().text(), "Link copied to clipboard");
    // The same toast serves downloads, where it can offer buttons for the file; a copied link has
    // no file to open or show.
    EXPECT_FALSE(window.downloadToast().offersFileButtons());

    // Optional, so that a callback that has not run yet can be told from one that read an empty
    // text.
    std::optional<std::string> copied;
    window.rootWidget().get_clipboard()->read_text_async(
        [&](const Glib::RefPtr<Gio::AsyncResult>& result) {
            copied = window.rootWidget().get_clipboard()->read_text_finish(result);
        });
    // The clipboard answers through the main loop. The callback writes to a local, so the test
    // must wait for it here and not return before.
    ASSERT_TRUE(test::runMainContextUntil([&] { return copied.has_value(); }));
    EXPECT_EQ(*copied, server_.url("/page"));
}

// Tallies of the find controller's signals. They only grow, so a test can wait for a count to
// leave zero.
struct FindResults {
    int found = 0;
    unsigned lastMatchCount = 0;
    int failed = 0;
};

TEST_F(BrowserWindowOverlaysTest, FindBarSearchesThePageAtEveryChange) {
    auto& window = open("/page", false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    FindResults results;
    WebKitFindController* finder = webkit_web_view_get_find_controller(engineView());
    // Connected before the first search so that no result is missed. The plus turns the lambda
    // into a plain function pointer, as G_CALLBACK needs; it can capture nothing, so results
    // travels as the signal's user data.
    g_signal_connect(finder, "found-text",
                     G_CALLBACK(+[](WebKitFindController*, guint count, FindResults* r) {
                         ++r->found;
                         r->lastMatchCount = count;
                     }),
                     &results);
    g_signal_connect(finder, "failed-to-find-text",
                     G_CALLBACK(+[](WebKitFindController*, FindResults* r) { ++r->failed; }),
                     &results);

    window.showFindBar();
    auto* field = test::findDescendant<Gtk::Entry>(window.rootWidget());
    ASSERT_NE(field, nullptr);
    // Shows that the bar really opened and that the entry found is on screen, not just somewhere
    // in the tree.
    ASSERT_TRUE(field->is_drawable());

    field->set_text("ALPHA");
    ASSERT_TRUE(test::runMainContextUntil([&] { return results.found > 0; }));
    // The count is that of the latest search: the page holds the word three times, whatever its
    // case.
    EXPECT_EQ(results.lastMatchCount, 3u);  // case ignored

    // Blanks and then new words follow with no turn of the main loop in between; a failed search
    // must still be reported after them.
    field->set_text("  ");
    field->set_text("no such words");
    EXPECT_TRUE(test::runMainContextUntil([&] { return results.failed > 0; }));
    // The handlers hold the address of a local, and the finder lives on until the teardown, so
    // they are cut off before results goes out of scope.
    g_signal_handlers_disconnect_by_data(finder, &results);
}

// A release whose minimum equals its latest version, 1.4.0 build 50. The screen's texts are
// checked against these values further down, so a change here has to be made there too.
DesktopUpdateManifest mandatoryRelease() {
    return {.latestVersion = "1.4.0",
            .latestBuild = "50",
            .minimumVersion = "1.4.0",
            .minimumBuild = "50",
            .mandatory = true,
            .downloadUrl = "https://downloads.example.com/q.tar.gz",
            .releaseNotes = "Faster uploads."};
}

// What a user sees of an overlay's layer: drawn, and above its siblings.
bool isTopLayer(Gtk::Widget& overlayChild) {
    // GtkOverlay draws its children in sibling order, so the one with no next sibling lies on top.
    return overlayChild.get_visible() && overlayChild.get_next_sibling() == nullptr;
}

TEST_F(BrowserWindowOverlaysTest, MandatoryUpdateCoversTheWindowAboveLaterLayersUntilTakenAway) {
    auto& window = open("/page", false);
    auto& screen = window.mandatoryUpdateView();
    EXPECT_FALSE(window.isShowingMandatoryUpdate());

    int updateRequests = 0;
    int manualDownloads = 0;
    window.setMandatoryUpdate(
        mandatoryRelease(), [&] { ++updateRequests; }, [&] { ++manualDownloads; });
    EXPECT_TRUE(isTopLayer(screen));
    // Covering the page is not enough: an insensitive view takes no keys either, even if it had
    // the focus.
    EXPECT_FALSE(window.webView().widget().get_sensitive());

    // A layer put in later, such as the lock screen, stays under the screen once it shows
    // again.
    auto* overlay = dynamic_cast<Gtk::Overlay*>(screen.get_parent());
    // Null if the screen is not a direct child of a GtkOverlay, in which case sibling order would
    // say nothing about what is drawn on top.
    ASSERT_NE(overlay, nullptr);
    Gtk::Box lockScreen;
    // The new layer becomes the last sibling and so lies above the screen, until the next call
    // raises the screen again.
    overlay->add_overlay(lockScreen);
    window.setMandatoryUpdate(
        mandatoryRelease(), [&] { ++updateRequests; }, [&] { ++manualDownloads; });
    EXPECT_TRUE(isTopLayer(screen));

    // Pressing only asks again; the screen stays.
    g_signal_emit_by_name(screen.updateButton().gobj(), "clicked");
    g_signal_emit_by_name(screen.updateButton().gobj(), "clicked");
    g_signal_emit_by_name(screen.manualButton().gobj(), "clicked");
    // Two presses count as two although the callbacks were handed over twice: the second pair
    // replaced the first. Had both stayed connected, the count would be 4.
    EXPECT_EQ(updateRequests, 2);
    EXPECT_EQ(manualDownloads, 1);
    EXPECT_TRUE(window.isShowingMandatoryUpdate());

    // No release means no screen, so the callbacks are not needed and may be null.
    window.setMandatoryUpdate(std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(window.isShowingMandatoryUpdate());
    EXPECT_TRUE(window.webView().widget().get_sensitive());
    // lockScreen lives on the stack, so the overlay has to give it up before it goes out of scope.
    overlay->remove_overlay(lockScreen);
}

// One rule for whatever sits under a cover (the lock or the mandatory update screen): the
// page, the meeting drawer, the offer banner and the toolbar's page, sign-in and meeting
// buttons take no keys or clicks, whichever covers came and went in whichever order; the
// startup check's "no mandatory update" while locked uncovers nothing.
TEST_F(BrowserWindowOverlaysTest, NothingUnderACoverTakesInputWhicheverCoversComeAndGo) {
    auto& window = open("/page", false);
    const auto lock = [&](bool locked) {
        window.setLocked(locked, BiometryKind::passcodeOnly, std::nullopt, std::nullopt, false);
    };
    const auto update = [&](bool shown) {
        // The empty optional is how the window is told that no update is mandatory, the same call
        // that takes a shown screen away.
        window.setMandatoryUpdate(shown ? std::optional(mandatoryRelease()) : std::nullopt,
                                  [] {}, [] {});
    };
    // covered is what must hold after apply, given the covers left by the steps before it.
    struct Step {
        const char* what;
        std::function<void()> apply;
        bool covered;
    };
    // Each step changes one cover and leaves the other alone, so the order is part of the test. In
    // the fourth, for example, the update goes while the lock is still up: code that simply
    // enabled everything when the update left would fail there.
    const Step steps[] = {
        {"locked", [&] { lock(true); }, true},
        {"locked, then told no update is mandatory", [&] { update(false); }, true},
        {"locked under a mandatory update", [&] { update(true); }, true},
        {"the update taken away, still locked", [&] { update(false); }, true},
        {"unlocked", [&] { lock(false); }, false},
        {"a mandatory update alone", [&] { update(true); }, true},
        {"unlocked under the update", [&] { lock(false); }, true},
        {"nothing", [&] { update(false); }, false},
    };
    // Found by widget name, which does not depend on a button's icon or text.
    const auto toolbarButton = [&](const char* name) {
        return test::findDescendant<Gtk::Button>(
            window.rootWidget(), [name](Gtk::Button& button) { return button.get_name() == name; });
    };
    Gtk::Button* reload = toolbarButton("qd.toolbar.reload");
    Gtk::Button* lockButton = toolbarButton("qd.toolbar.lock");
    ASSERT_NE(reload, nullptr);
    ASSERT_NE(lockButton, nullptr);
    for (const Step& step : steps) {
        step.apply();
        // The list's type is spelled out because the pointers are of different classes, from which
        // no common type could be deduced.
        for (Gtk::Widget* under : std::initializer_list<Gtk::Widget*>{
                 &window.webView().widget(), &window.meetingDrawer(), &window.offerBanner(),
                 reload, window.meetingToolbarButton(), window.quickSignInButton()}) {
            // is_sensitive() also takes the ancestors into account, so it does not matter whether
            // a widget was disabled itself or through a container around it.
            EXPECT_EQ(under->is_sensitive(), !step.covered)
                << step.what << ": " << G_OBJECT_TYPE_NAME(under->gobj()) << " "
                << under->get_name();
        }
    }
    lock(true);
    // The lock button is the exception to the rule and is checked on its own: it stays usable
    // while the cover is up.
    EXPECT_TRUE(lockButton->is_sensitive()) << "locking stays in reach above the lock";
    lock(false);
}

// What the window reports of the Adviser's answers on its covers.
class CountingDelegate : public test::WindowDelegateStub {
  public:
    void browserWindowDidRequestUnlock(BrowserWindowController&) override { ++unlocks; }
    void browserWindowDidAcceptQuickSignInOffer(BrowserWindowController&) override {
        ++offersAccepted;
    }
    int unlocks = 0;
    int offersAccepted = 0;
};

// Return typed through the X server on a locked window presses the cover's unlock button,
// even when the offer to save a login shows under the cover.
TEST_F(BrowserWindowOverlaysTest, ReturnOnALockedWindowUnlocksAndNeverAnswersTheOfferUnderIt) {
    auto& window = open("/page", false);
    // The test keeps its own reference to the delegate, to read the counts and to keep it alive
    // while the window reports to it.
    const auto delegate = std::make_shared<CountingDelegate>();
    window.setDelegate(delegate);
    // The title is how xdotool finds this window; it goes into a search pattern and a quoted shell
    // argument, so it must hold no quotes or pattern characters.
    const std::string title = "Locked window under test";
    window_->set_title(title);
    // The offer goes up before the lock, so its buttons are already there and could catch Return
    // if the cover did not take the focus.
    window.showQuickSignInOffer(BiometryKind::passcodeOnly, false, "sam@quendra.test");
    window.setLocked(true, BiometryKind::passcodeOnly, std::nullopt, std::nullopt, false);
    // The X server can find and focus the window only once it is mapped.
    ASSERT_TRUE(test::runMainContextUntil([&] { return window_->get_mapped(); }));
    ASSERT_TRUE(test::runCommandLine("xdotool search --name '^" + title + "$' windowfocus"));
    // The focus change comes back as an event; a key sent before the window is active could go
    // elsewhere.
    ASSERT_TRUE(test::runMainContextUntil([&] { return window_->is_active(); }));

    // A real key press passes through GTK's own focus and default button handling, which emitting
    // a signal on the button would skip.
    ASSERT_TRUE(test::runCommandLine("xdotool key Return"));
    EXPECT_TRUE(test::runMainContextUntil([&] { return delegate->unlocks > 0; }));
    // Checked after the unlock has arrived, when the key press has been dealt with, so a zero is
    // not just a count taken too early.
    EXPECT_EQ(delegate->offersAccepted, 0) << "Return answered the offer under the cover";
}

// What a click in the middle of the window reaches, on the real widget tree.
bool clickInTheMiddleReaches(Gtk::Widget& root, Gtk::Widget& target) {
    // In the root widget's own coordinates: a root of 900 by 700 gives the point 450, 350. The
    // root must have been laid out, since nothing can be picked in one without a size.
    const double x = root.get_width() / 2.0;
    const double y = root.get_height() / 2.0;
    // Returns the deepest widget at the point, often a label or box inside the cover, hence the
    // ancestor check. The default flags pass over insensitive widgets, as a click does, and null
    // means that nothing was hit.
    GtkWidget* picked = gtk_widget_pick(root.gobj(), x, y, GTK_PICK_DEFAULT);
    return picked && (picked == target.gobj() || gtk_widget_is_ancestor(picked, target.gobj()));
}

TEST_F(BrowserWindowOverlaysTest, MandatoryUpdateIsAboveTheLockCoverWhicheverCameFirst) {
    // Opens a fresh window for each order, so the layers of the first round cannot help the
    // second.
    for (const bool lockFirst : {true, false}) {
        auto& window = open("/page", false);
        const auto lock = [&] {
            window.setLocked(true, BiometryKind::passcodeOnly, std::nullopt, std::nullopt, false);
        };
        if (lockFirst) lock();
        window.setMandatoryUpdate(
            mandatoryRelease(), [] {}, [] {});
        if (!lockFirst) lock();
        // Picking goes by laid out positions, so the root needs its size first; the drain then
        // lets pending layout work finish.
        ASSERT_TRUE(
            test::runMainContextUntil([&] { return window.rootWidget().get_height() > 0; }));
        test::drainMainContext();
        // Without this the picks below could pass just because no lock cover was there to compete.
        ASSERT_TRUE(window.isLockOverlayShown());
        EXPECT_TRUE(clickInTheMiddleReaches(window.rootWidget(), window.mandatoryUpdateView()))
            << (lockFirst ? "locked first" : "update first");
        EXPECT_FALSE(clickInTheMiddleReaches(window.rootWidget(), window.lockOverlay()));
    }
}

TEST_F(BrowserWindowOverlaysTest,
       MandatoryUpdateScreenNamesTheRequiredReleaseAndFallsBackToTheDefaultNotes) {
    // The view stands alone with no window around it, so the checks read its properties and not
    // what is drawn. Before configure() it has a general title and hides its notes.
    MandatoryUpdateOverlayView view;
    EXPECT_EQ(view.titleLabel().get_text(), "A new version of Quendra is ready");
    EXPECT_FALSE(view.notesLabel().get_visible());
    EXPECT_NE(test::findDescendant<Gtk::Label>(
                  view, [](Gtk::Label& label) { return label.get_text() == "UPDATE REQUIRED"; }),
              nullptr);

    auto blankNotes = mandatoryRelease();
    // Spaces and a line break only: notes that are not empty but show nothing must count as
    // missing and give way to the default text.
    blankNotes.releaseNotes = "  \n ";
    view.configure(blankNotes);
    EXPECT_EQ(view.titleLabel().get_text(), "Update to Quendra 1.4.0");
    // The installed half is put together from AppConfig, so the test holds for whatever version it
    // is built as; the required half comes from mandatoryRelease(). The escape is the middle dot
    // between them.
    EXPECT_EQ(std::string(view.versionLabel().get_text()),
              "Installed: v" + AppConfig::version() + " (build " + AppConfig::buildNumber() +
                  ")  \u00B7  Required: v1.4.0 (build 50)");
    EXPECT_TRUE(view.notesLabel().get_visible());
    EXPECT_EQ(view.notesLabel().get_text().raw(),
              "This update includes important improvements and fixes for your Quendra " +
                  std::string(DesktopWords::desktopApp) +
                  ". Click below to install and restart automatically.");
    // Long notes are cut after six lines with an ellipsis at the end, so they cannot push the
    // buttons below out of the window.
    EXPECT_EQ(view.notesLabel().get_lines(), 6);
    EXPECT_EQ(view.notesLabel().get_ellipsize(), Pango::EllipsizeMode::END);
    EXPECT_EQ(view.updateButton().labelText, "Update & Restart Now");
    EXPECT_EQ(view.manualButton().labelText, "Download Installer Manually");
}

// When loading ends the loading bar fades away instead of vanishing at once.
TEST_F(BrowserWindowOverlaysTest, TheLoadingBarFadesOutWhenLoadingEnds) {
    auto& window = open("/hang", false);
    auto* bar = test::findDescendant<Gtk::ProgressBar>(window.rootWidget());
    ASSERT_NE(bar, nullptr);
    // The first page never answers: the bar shows how far the load has come.
    ASSERT_TRUE(test::runMainContextUntil([&] { return bar->get_opacity() == 1.0; }));
    // Collects each opacity from here on. The bar is fully shown by now, so the values from when
    // it appeared are not among them.
    std::vector<double> afterTheLoad;
    bar->property_opacity().signal_changed().connect(
        [&] { afterTheLoad.push_back(bar->get_opacity()); });

    // Another page, which does answer, ends the loading.
    window.webView().load(*Url::parse(server_.url("/page")));
    EXPECT_TRUE(test::runMainContextUntil([&] { return pageShown(); }));
    // The fade runs on after the page has loaded, so its end needs a wait of its own.
    EXPECT_TRUE(test::runMainContextUntil([&] { return bar->get_opacity() == 0.0; }));
    // One value strictly between 0 and 1 proves a fade: 1.0, 0.6, 0.0 passes, while 1.0, 0.0 is a
    // jump.
    const bool faded = std::any_of(afterTheLoad.begin(), afterTheLoad.end(),
                                   [](double opacity) { return opacity > 0 && opacity < 1; });
    EXPECT_TRUE(faded) << "the bar went from shown to gone in one step";
}

// Behind the page, which paints its own background, the window shows the brand's page
// colour while it loads.
TEST_F(BrowserWindowOverlaysTest, ThePageAreaShowsTheBrandBackgroundInLightAndDark) {
    // The page colour comes from the brand's style sheet; without it the area would have the
    // theme's own background.
    BrandResources::installStyleSheet();
    // A page that never answers paints nothing, so the background behind it stays in view.
    open("/hang", false);
    Gtk::Widget& root = controller_->rootWidget();
    ASSERT_TRUE(test::runMainContextUntil([&] { return root.get_width() > 0; }));
    for (const bool dark : {false, true}) {
        // The colour scheme belongs to the whole process and not to this window, which is why it
        // is put back at the end.
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                           dark ? ADW_COLOR_SCHEME_FORCE_DARK
                                                : ADW_COLOR_SCHEME_FORCE_LIGHT);
        // Lets the widgets take up the new scheme before they are drawn to pixels.
        test::drainMainContext();
        const test::RenderedPixels pixels(root);
        // A point near the bottom right corner lies in the page area, far from the toolbar. For a
        // root 900 wide the column is 897, just inside the last one, 899.
        const Gdk::RGBA corner = pixels.at(pixels.width() - 3, pixels.height() - 3);
        EXPECT_TRUE(test::sameColor(corner, dark ? test::rgb(24, 24, 24) : test::rgb(246, 246, 246)))
            << (dark ? "dark: " : "light: ") << corner.to_string();
    }
    // Back to the default, or tests that run later in this process would stay in the forced dark
    // scheme.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

}  // namespace
}  // namespace quendra
