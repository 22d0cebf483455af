/*
 * Runs one browser window, tab or popup: it builds the widgets round a web view and turns engine
 * events into changes of the title, progress bar, buttons and covers. What concerns the whole
 * application, such as locking, sign-in and closing, is passed through `tellDelegate` or a locked
 * `delegate_`, and the answers come back as calls such as `setLocked`. The constructor wires
 * callbacks first, then starts the load, then builds the layout. Afterwards the controller is
 * either attached to a tab group or shown by `presentPopup`. The lock and the mandatory update
 * screen share one rule for what stays usable, `applyCoverSensitivity`.
 */
#include "app/browser/browser_window_controller.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/base/desktop_launcher.hpp"
#include "app/browser/splash_overlay_view.hpp"
#include "app/browser/tab_group_window.hpp"
#include "app/widgets/accessible_label.hpp"
#include "app/widgets/icon_names.hpp"
#include "core/base/unicode_text.hpp"
#include "core/browser/page_zoom.hpp"
#include "core/browser/web_bridge_script.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

// Names the application in toolbar tooltips and stands in as the title of a page that has none.
const Glib::ustring appName(AppConfig::appName.data(), AppConfig::appName.size());

// These buttons show no text, so the accessible label is what a screen reader has to announce. It
// is set together with the icon because the reload button changes both while a page loads.
void setToolbarIcon(Gtk::Button& button, const char* symbolName, const char* description) {
    button.set_icon_name(IconNames::themeIconName(symbolName).value_or(""));
    setAccessibleLabel(button, description);
}

}  // namespace

// The web view must be moved into `webView_` before `webViewDelegate_` is built from it. The
// delegate gets a function for the window rather than a pointer, since no window exists yet and a
// tab can later move to another one.
BrowserWindowController::BrowserWindowController(Options options, AppSettings& settings)
    : isPrimaryWindow_(options.isPrimaryWindow),
      isPopupWindow_(options.isPopupWindow),
      popupSize_(options.popupSize),
      settings_(settings),
      webView_(std::move(options.webView)),
      webViewDelegate_(*webView_, settings, options.isPrimaryWindow, [this] { return window(); }) {
    // The page paints its own background; the window shows through while it loads.
    webView_->setDrawsBackground(false);
    // Hidden until the first load reports progress, which may come before the layout is built.
    progressBar_.set_opacity(0);

    // Wired before `load` below, so reports from the first load find their callbacks in place.
    setupObservers();
    setupPageBridge();
    setupWebViewDelegate();
    setupDownloadCallbacks();
    // The engine starts its processes for the first load; the window is built meanwhile.
    if (options.url) load(*options.url);
    setupToolbar();
    setupLayout(options.showSplash);
}

// The fades act on member widgets and the timer captures this controller, so all of them are ended
// here, in the destructor body, while those members still exist. Skipping a fade runs its end
// handler at once, which for an unlock hides a cover that is still alive.
BrowserWindowController::~BrowserWindowController() {
    if (lockFade_) {
        adw_animation_skip(lockFade_);
        g_object_unref(lockFade_);
    }
    if (progressFade_) {
        adw_animation_skip(progressFade_);
        g_object_unref(progressFade_);
    }
    splashSafetyTimer_.disconnect();
}

// A popup leaves at once: its toolbar is neither filled nor added to the window. Code that later
// shows toolbar parts therefore tests `isPopupWindow_` first.
void BrowserWindowController::setupToolbar() {
    if (isPopupWindow_) return;
    toolbar_.add_css_class("toolbar");
    toolbar_.set_name("QuendraMainToolbar");
    setToolbarIcon(backButton_, "chevron.left", "Back");
    backButton_.set_tooltip_text("Navigate Back or Forward");
    backButton_.signal_clicked().connect([this] { goBack(); });
    setToolbarIcon(forwardButton_, "chevron.right", "Forward");
    forwardButton_.set_tooltip_text("Navigate Back or Forward");
    forwardButton_.signal_clicked().connect([this] { goForward(); });
    navSegment_.add_css_class("linked");
    navSegment_.set_name("qd.toolbar.nav");
    navSegment_.append(backButton_);
    navSegment_.append(forwardButton_);
    reloadButton_.set_name("qd.toolbar.reload");
    setToolbarIcon(reloadButton_, "arrow.clockwise", "Reload");
    reloadButton_.set_tooltip_text("Reload Page (" +
                                   std::string(DesktopWords::reloadShortcut.label) + ")");
    reloadButton_.signal_clicked().connect([this] {
        // One button both stops and reloads. It asks the view at the moment of the click instead
        // of trusting the icon, which `updateLoadingState` swaps separately.
        if (webView_->isLoading()) {
            webView_->stopLoading();
        } else {
            reloadPage(false);
        }
    });
    quickSignInButton_.set_size_request(140, 28);
    // The spacer expands too, so while this button is shown the two share the spare width.
    // Aligning it to the end keeps it next to the buttons that follow instead of stretching or
    // floating in the middle.
    quickSignInButton_.set_hexpand(true);
    quickSignInButton_.set_halign(Gtk::Align::END);
    quickSignInButton_.set_visible(false);
    quickSignInButton_.signal_clicked().connect([this] {
        tellDelegate(
            [this](auto& delegate) { delegate.browserWindowDidRequestQuickSignIn(*this); });
    });
    meetingToolbarButton_.set_name("qd.toolbar.meeting");
    meetingToolbarContent_.append(meetingToolbarIcon_);
    meetingToolbarContent_.append(meetingToolbarTitle_);
    meetingToolbarButton_.set_child(meetingToolbarContent_);
    meetingToolbarButton_.get_style_context()->add_provider(
        meetingToolbarTint_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    meetingToolbarButton_.set_tooltip_text("Open Meeting Recorder & Notepad (" +
                                           std::string(DesktopWords::meetingDrawerShortcut.label) +
                                           ")");
    meetingToolbarButton_.set_visible(false);
    applyMeetingToolbarButton(MeetingRecorderState::idle(), 0);
    meetingToolbarButton_.signal_clicked().connect([this] {
        tellDelegate(
            [this](auto& delegate) { delegate.browserWindowDidToggleMeetingDrawer(*this); });
    });
    lockToolbarButton_.set_name("qd.toolbar.lock");
    setToolbarIcon(lockToolbarButton_, "lock.fill", "Lock");
    lockToolbarButton_.set_tooltip_text("Lock " + appName + " (" +
                                        std::string(DesktopWords::lockShortcut.label) + ")");
    lockToolbarButton_.signal_clicked().connect([this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidRequestLock(*this); });
    });
    settingsButton_.set_name("qd.toolbar.settings");
    setToolbarIcon(settingsButton_, "gearshape", "Settings");
    settingsButton_.set_tooltip_text(appName + " Settings (" +
                                     std::string(DesktopWords::settingsShortcut.label) + ")");
    settingsButton_.signal_clicked().connect([this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidRequestSettings(*this); });
    });
    // The flexible space: everything after it sits at the trailing end.
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    toolbar_.append(navSegment_);
    toolbar_.append(reloadButton_);
    toolbar_.append(*spacer);
    toolbar_.append(quickSignInButton_);
    toolbar_.append(meetingToolbarButton_);
    toolbar_.append(lockToolbarButton_);
    toolbar_.append(settingsButton_);
    // The saved setting decides the first state; later changes come through `setToolbarVisible`.
    toolbar_.set_visible(settings_.showToolbar());
    root_.append(toolbar_);
}

// The overlays stack in the order they are added, lowest first. On the page: meeting
// pill, progress bar, find bar, toast. Over page and drawer: offline screen, splash. The
// lock and then the mandatory update screen cover all of that and the offer banner; the
// update screen is raised to the top of them whenever it shows.
void BrowserWindowController::setupLayout(bool showSplash) {
    // The page paints its own background; until it does, the window's colour shows.
    root_.add_css_class("qd-page");
    webView_->widget().set_hexpand(true);
    webView_->widget().set_vexpand(true);
    pageOverlay_.set_child(webView_->widget());
    pageOverlay_.set_hexpand(true);
    pageAndDrawer_.append(pageOverlay_);
    pageAndDrawer_.append(meetingDrawerRevealer_);
    overlay_.set_child(pageAndDrawer_);
    setupMeetingWorkspace();
    progressBar_.add_css_class("qd-load-progress");
    progressBar_.set_valign(Gtk::Align::START);
    progressBar_.set_halign(Gtk::Align::FILL);
    // The bar lies across the top edge of the page and stays there at opacity 0, so without this
    // it would catch clicks meant for the page.
    progressBar_.set_can_target(false);
    pageOverlay_.add_overlay(progressBar_);

    findBar_.set_margin_top(12);
    findBar_.set_margin_end(16);
    findBar_.set_visible(false);
    findBar_.onSearch = [this](const std::string& query, bool backwards) {
        performFind(query, backwards);
    };
    // Closing the bar also ends the search, so no match stays marked on the page.
    findBar_.onClose = [this] { clearPageSelection(); };
    pageOverlay_.add_overlay(findBar_);
    pageOverlay_.add_overlay(downloadToast_.widget());

    offlineView_.set_visible(false);
    offlineView_.onRetry = [this] { retryLoad(); };
    overlay_.add_overlay(offlineView_);

    if (showSplash) {
        splashView_ = Gtk::make_managed<SplashOverlayView>();
        overlay_.add_overlay(*splashView_);
        // If no load event dismisses the splash, it goes after 6 seconds anyway, so a stalled page
        // cannot leave the window covered. Returning false makes the timer fire once.
        splashSafetyTimer_ = Glib::signal_timeout().connect_seconds(
            [this] {
                dismissSplashIfNeeded();
                return false;
            },
            6);
    }
    overlay_.set_vexpand(true);

    offerBanner_.set_size_request(-1, 60);
    offerRevealer_.set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
    offerRevealer_.set_child(offerBanner_);
    offerRevealer_.set_reveal_child(false);
    offerBanner_.onAccept = [this] {
        // The banner is hidden before the delegate is told, so whatever the delegate shows next is
        // not undone by this handler.
        hideQuickSignInOffer();
        tellDelegate(
            [this](auto& delegate) { delegate.browserWindowDidAcceptQuickSignInOffer(*this); });
    };
    offerBanner_.onDismiss = [this](bool permanently) {
        hideQuickSignInOffer();
        tellDelegate([this, permanently](auto& delegate) {
            delegate.browserWindowDidDismissQuickSignInOffer(*this, permanently);
        });
    };
    content_.append(offerRevealer_);
    content_.append(overlay_);

    // The toolbar is added to `root_` and not to `content_`, so layers added to `lockLayer_`
    // cannot lie over it. Its buttons have to be blocked by sensitivity instead, in
    // `applyCoverSensitivity`.
    lockLayer_.set_child(content_);

    // The lock covers the banner, the page and every overlay; the toolbar stays outside.
    lockOverlay_.set_visible(false);
    lockOverlay_.onUnlockTapped = [this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidRequestUnlock(*this); });
    };
    lockOverlay_.onSignOutTapped = [this] {
        tellDelegate(
            [this](auto& delegate) { delegate.browserWindowDidRequestSignOutFromLock(*this); });
    };
    lockLayer_.add_overlay(lockOverlay_);
    // Above the lock: a release that may no longer be used cannot be unlocked into.
    mandatoryUpdateView_.set_visible(false);
    lockLayer_.add_overlay(mandatoryUpdateView_);
    lockLayer_.set_vexpand(true);
    root_.append(lockLayer_);
}

// Connects what the page reports to the delegate, the download manager and printing. The callbacks
// hold a plain `this`, which relies on the bridge not outliving the controller.
void BrowserWindowController::setupPageBridge() {
    // The bridge belongs to this controller and goes with it, so its callbacks may use it.
    pageBridge_ = PageBridge::install(*webView_);
    pageBridge_->onAuthSnapshot = [this](const WebAuthSnapshot& snapshot) {
        // Capturing by reference is fine here because `tellDelegate` runs the function before it
        // returns; a report put off until later would need copies.
        tellDelegate(
            [&](auto& delegate) { delegate.browserWindowDidReceiveAuthSnapshot(*this, snapshot); });
    };
    pageBridge_->onLoginSubmitted = [this](const std::string& email, const std::string& password) {
        tellDelegate(
            [&](auto& delegate) { delegate.browserWindowDidSubmitLogin(*this, email, password); });
    };
    // The file's content arrives as base64 text rather than as an engine download, so it takes its
    // own way into the manager instead of `track`.
    pageBridge_->onDownloadBlob = [this](const std::string& filename, const std::string& base64) {
        downloadManager_->saveBlobDownload(filename, base64);
    };
    pageBridge_->onPrint = [this] { printCurrentPage(); };
    pageBridge_->onAuthTokenReady = [this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidReceiveAuthToken(*this); });
    };
}

// The delegate is held weakly, so a window does not keep it alive. Locking it keeps it alive for
// the length of the report; once it is gone, reports are dropped silently.
void BrowserWindowController::tellDelegate(
    const std::function<void(BrowserWindowDelegate&)>& report) {
    if (auto delegate = delegate_.lock()) report(*delegate);
}

// Covers or uncovers the window, and may be called again in the same state or in the middle of a
// fade. `isLocked_` and the sensitivity change at once, before any fade, so the page stops taking
// keys as soon as the lock begins.
void BrowserWindowController::setLocked(bool locked, BiometryKind biometry,
                                        const std::optional<std::string>& userName,
                                        const std::optional<std::string>& userEmail,
                                        bool animated) {
    lockOverlay_.configure(biometry, userName, userEmail);
    isLocked_ = locked;
    applyCoverSensitivity();
    if (locked) {
        // A message or busy state from an earlier unlock attempt must not greet the next one.
        lockOverlay_.setStatus(std::nullopt, false);
        lockOverlay_.setBusy(false);
        // A target of 0 marks the fade as an unlock, and a value below 1 shows that it has moved.
        // Stopping it also keeps its end handler from hiding the cover that is now needed.
        if (lockFade_ && adw_animation_get_value(lockFade_) < 1.0 &&
            adw_timed_animation_get_value_to(ADW_TIMED_ANIMATION(lockFade_)) == 0.0) {
            // Locked again while the cover was fading away: it stays, fully opaque.
            adw_animation_reset(lockFade_);
            // Resetting puts back the opacity the fade began with. That can be below 1: an unlock
            // that came while the cover was 0.4 opaque began at 0.4, and the page would show
            // through.
            lockOverlay_.set_opacity(1);
        }
        // A cover that is already up is left as it is, so a repeated lock does not fade in again
        // and uncover the page for a moment.
        if (!lockOverlay_.get_visible()) {
            lockOverlay_.set_opacity(animated ? 0 : 1);
            lockOverlay_.set_visible(true);
            if (animated) runLockFade(0, 1, 160);
        }
        lockOverlay_.focusUnlockButton();
        return;
    }
    if (!lockOverlay_.get_visible()) return;
    if (animated) {
        // Starting from the present opacity avoids a jump: unlocking at 0.5 during the fade-in
        // goes from 0.5 to 0. The value is read before `runLockFade` resets the older animation,
        // which would change it.
        runLockFade(lockOverlay_.get_opacity(), 0, 200);
    } else {
        lockOverlay_.set_visible(false);
    }
}

// Replaces any earlier fade, so at most one drives the cover's opacity. The old one is reset and
// not skipped, because skipping would run its end handler and could hide a cover that is just
// being shown.
void BrowserWindowController::runLockFade(double from, double to, guint milliseconds) {
    if (lockFade_) {
        adw_animation_reset(lockFade_);
        g_object_unref(lockFade_);
    }
    auto* target = adw_property_animation_target_new(G_OBJECT(lockOverlay_.gobj()), "opacity");
    lockFade_ =
        adw_timed_animation_new(GTK_WIDGET(lockOverlay_.gobj()), from, to, milliseconds, target);
    // A cover at opacity 0 would still lie over the page and take its clicks, so a fade to 0 ends
    // by hiding it. The handler is connected before playing because libadwaita finishes the
    // animation at once when animations are turned off.
    if (to == 0.0) {
        // The animation belongs to this controller, so the window still exists when it ends.
        g_signal_connect(lockFade_, "done", G_CALLBACK(+[](AdwAnimation*, gpointer data) {
                             static_cast<TouchIDLockOverlayView*>(data)->set_visible(false);
                         }),
                         &lockOverlay_);
    }
    adw_animation_play(lockFade_);
}

void BrowserWindowController::showQuickSignInOffer(BiometryKind biometry, bool isUpdate,
                                                   const std::string& email) {
    offerBanner_.configure(biometry, isUpdate, email);
    // Set before the reveal changes, because the revealer uses the duration it has when the
    // transition starts.
    offerRevealer_.set_transition_duration(220);
    offerRevealer_.set_reveal_child(true);
}

void BrowserWindowController::hideQuickSignInOffer() {
    offerRevealer_.set_transition_duration(180);
    offerRevealer_.set_reveal_child(false);
}

// The wish is recorded even for a popup, which has no toolbar to show the button in. The text and
// symbol are plain fields, so `applyStyle` comes last to put them on the button.
void BrowserWindowController::setQuickSignInButton(bool visible, BiometryKind biometry) {
    isQuickSignInButtonVisible_ = visible;
    if (isPopupWindow_) return;
    quickSignInButton_.set_visible(visible);
    quickSignInButton_.labelText = std::string(biometry_kind::displayName(biometry)) + " Sign-In";
    quickSignInButton_.set_tooltip_text("Fill and sign in using " +
                                        std::string(biometry_kind::checkPhrase(biometry)) +
                                        " and " + std::string(DesktopWords::keyring));
    quickSignInButton_.symbolName = std::string(biometry_kind::sfSymbolName(biometry));
    quickSignInButton_.applyStyle();
}

// Fills the login form through a script, and reports whether that worked. The password goes into a
// script only if the page's address passes `mayFillLoginAt`; a view without an address is refused
// too.
void BrowserWindowController::executeQuickSignInFill(const std::string& email,
                                                     const std::string& password,
                                                     std::function<void(bool filled)> completion) {
    const auto page = webView_->url();
    if (!page || !WebBridgeScript::mayFillLoginAt(*page)) {
        // The refusal is reported from the main loop, so `completion` does not run while the
        // caller is still inside this call.
        Glib::signal_idle().connect_once(
            [completion = std::move(completion)] { completion(false); });
        return;
    }
    webView_->evaluateJavaScript(
        WebBridgeScript::fillLoginCall(email, password),
        [completion = std::move(completion)](ScriptResult result) {
            // A script that failed counts as not filled; otherwise the script's own answer
            // decides, with a missing value read as empty text.
            if (result.error) return completion(false);
            completion(WebBridgeScript::fillLoginSucceeded(result.valueJSON.value_or("")));
        });
}

void BrowserWindowController::setupObservers() {
    // The view is owned by this controller, so its callbacks never outlive it.
    webView_->onTitleChanged = [this] { updateTitle(); };
    webView_->onIsLoadingChanged = [this] { updateLoadingState(); };
    webView_->onProgressChanged = [this](double progress) { updateProgress(progress); };
    webView_->onBackForwardChanged = [this] { updateNavigationButtons(); };
    // A crashed page would leave the window blank; the offline screen offers the reload.
    webView_->onWebProcessTerminated = [this] {
        // The splash lies above the offline screen and would hide it, so it has to go first.
        dismissSplashIfNeeded();
        showOfflineView();
    };
    // No history event has come yet, so the buttons are set once by hand.
    updateNavigationButtons();
}

// Links the engine's requests to the window. The two open requests return whether a window was
// really opened, so a missing delegate gives false instead of being ignored.
void BrowserWindowController::setupWebViewDelegate() {
    // Without the application controller (it is shutting down) no window opens.
    webViewDelegate_.onOpenNewTab = [this](const Url& url, std::shared_ptr<WebEngineView> view) {
        auto delegate = delegate_.lock();
        return delegate && delegate->browserWindowOpenNewTab(*this, url, std::move(view));
    };
    webViewDelegate_.onOpenPopup = [this](std::shared_ptr<WebEngineView> view, PopupSize size) {
        auto delegate = delegate_.lock();
        return delegate && delegate->browserWindowOpenPopup(*this, std::move(view), size);
    };
    webViewDelegate_.onCloseRequested = [this] { close(); };
    // Remembered for `retryLoad`, for the case where the view no longer has an address of its own.
    webViewDelegate_.onCommitted = [this] { lastPageURL_ = currentURL(); };
    webViewDelegate_.onOfflineScreenChanged = [this](bool visible) {
        visible ? showOfflineView() : hideOfflineView();
    };
    webViewDelegate_.onDismissSplash = [this] { dismissSplashIfNeeded(); };
}

// Ordinary downloads go from the engine to the manager, and the manager's outcome comes back as a
// toast in this window. Blob downloads join at the manager and so end in the same toasts.
void BrowserWindowController::setupDownloadCallbacks() {
    webViewDelegate_.onDownloadStarted =
        [this](const std::shared_ptr<WebEngineDownload>& download) {
            downloadManager_->track(download);
        };
    downloadManager_->onDownloadFinished = [this](const std::filesystem::path& file) {
        downloadToast_.show(file);
    };
    downloadManager_->onDownloadFailed = [this](const std::string& message) {
        downloadToast_.present(DownloadNotice::failed(message));
    };
}

// `root_` is the key by which the group knows this tab: selecting, closing, titling and moving it
// all pass the same widget. A null `after` names no neighbour. `group_` must be set before
// `updateTitle`, which otherwise has nowhere to put the title.
void BrowserWindowController::attachToGroup(TabGroupWindow& group, BrowserWindowController* after,
                                            bool select) {
    group_ = &group;
    group.addPage(root_, toolbar(), after ? &after->root_ : nullptr, select);
    updateTitle();
}

// Does nothing for a controller without a group, such as a popup, or when the tab is already
// there. The title is sent again because the new group has to show it.
void BrowserWindowController::moveToGroup(TabGroupWindow& group) {
    if (!group_ || group_ == &group) return;
    group_->transferPage(root_, group);
    group_ = &group;
    updateTitle();
}

// Gives the controller a window of its own in place of a tab. A size asked for by the page is used
// as the default, otherwise 1440 by 900, and the user cannot shrink the window below 420 by 480.
void BrowserWindowController::presentPopup(Gtk::Application& application) {
    popupWindow_ = std::make_unique<Gtk::Window>();
    application.add_window(*popupWindow_);
    const PopupSize size = popupSize_.value_or(PopupSize{1440, 900});
    popupWindow_->set_default_size(static_cast<int>(size.width), static_cast<int>(size.height));
    popupWindow_->set_size_request(420, 480);
    popupWindow_->set_child(root_);
    // The last argument puts this handler ahead of GTK's own. Returning false lets the close go
    // on, so the handler only takes note of it.
    popupWindow_->signal_close_request().connect(
        [this] {
            windowWillClose();
            return false;
        },
        false);
    updateTitle();
    popupWindow_->present();
}

// Null until the controller is attached to a group or presented as a popup, so callers have to
// test it.
Gtk::Window* BrowserWindowController::window() const {
    if (popupWindow_) return popupWindow_.get();
    return group_;
}

void BrowserWindowController::present() {
    // The tab is selected before the window is raised, so the window does not come up showing
    // another page.
    if (group_) group_->selectPage(root_);
    if (Gtk::Window* shown = window()) shown->present();
}

void BrowserWindowController::close() {
    // Its platform window is already gone.
    if (closed_) return;
    if (group_) {
        group_->closePage(root_);
    } else if (popupWindow_) {
        popupWindow_->close();
    }
}

// For a tab, an active window is not enough: it must also be the selected page, so of several tabs
// in one window just the front one counts. A popup has no group and needs the active window alone.
bool BrowserWindowController::isKey() const {
    const Gtk::Window* shown = window();
    if (!shown || !shown->is_active()) return false;
    return !group_ || group_->isSelected(const_cast<Gtk::Box&>(root_));
}

// Moves the keyboard focus to the next or previous pane. `current` stays empty when the focus is
// in none of them, and `PaneCycle` then chooses where to begin. Candidates are tried in turn until
// one takes the focus, so a pane with nothing to focus, or one made insensitive by a cover, is
// passed over.
void BrowserWindowController::focusAdjacentPane(PaneCycle::Direction direction) {
    Gtk::Window* shown = window();
    if (!shown) return;
    const auto panes = shownPanes();
    std::optional<std::size_t> current;
    if (Gtk::Widget* focus = shown->get_focus()) {
        for (std::size_t index = 0; index < panes.size() && !current; ++index) {
            if (focus == panes[index] || focus->is_ancestor(*panes[index])) current = index;
        }
    }
    for (const std::size_t index : PaneCycle::candidates(panes.size(), current, direction)) {
        Gtk::Widget& pane = *panes[index];
        // The web view takes the focus itself and gives it to the page's own focused element;
        // other panes give it to their first control.
        const bool taken = &pane == &webView_->widget()
                               ? pane.grab_focus()
                               : pane.child_focus(Gtk::DirectionType::TAB_FORWARD);
        if (taken) return;
    }
}

// Lists the panes in the order the focus visits them. With a cover up, the page, find bar, toast
// and drawer are left out, so the keyboard cannot reach what the cover hides.
std::vector<Gtk::Widget*> BrowserWindowController::shownPanes() {
    std::vector<Gtk::Widget*> panes;
    if (!isPopupWindow_ && toolbar_.get_mapped()) panes.push_back(&toolbar_);
    if (group_ && group_->tabBar().get_mapped()) panes.push_back(&group_->tabBar());
    if (offerRevealer_.get_reveal_child()) panes.push_back(&offerBanner_);
    // The topmost cover stands for everything under it.
    Gtk::Widget* cover = nullptr;
    // Listed from the top layer down, and the first visible one wins: a locked window whose page
    // is also offline gives the lock alone.
    for (Gtk::Widget* candidate : std::initializer_list<Gtk::Widget*>{
             &mandatoryUpdateView_, &lockOverlay_, &offlineView_}) {
        if (!cover && candidate->get_visible()) cover = candidate;
    }
    if (cover) {
        panes.push_back(cover);
        return panes;
    }
    panes.push_back(&webView_->widget());
    if (findBar_.get_visible()) panes.push_back(&findBar_);
    if (downloadToast_.isPresented()) panes.push_back(&downloadToast_.widget());
    if (isMeetingDrawerOpen_) panes.push_back(&meetingDrawer_);
    return panes;
}

// Notes the close once, however often it is signalled. From then on `close` and `updateTitle` do
// nothing. The report is put off and holds both sides weakly, so it lapses if either is gone by
// then.
void BrowserWindowController::windowWillClose() {
    if (closed_) return;
    closed_ = true;
    // The delegate drops its reference, which may end this controller; let the
    // signal that brought us here unwind first.
    Glib::signal_idle().connect_once([weakSelf = weak_from_this(), weakDelegate = delegate_] {
        auto self = weakSelf.lock();
        auto delegate = weakDelegate.lock();
        if (self && delegate) delegate->browserWindowDidClose(*self);
    });
}

std::optional<Url> BrowserWindowController::currentURL() const {
    return webView_->url();
}

void BrowserWindowController::load(const Url& url) {
    hideOfflineView();
    webView_->load(url);
}

// Accepts a path with or without the leading slash: "clients" becomes "/clients" on the Adviser
// origin. If the result does not parse, the page stays as it is.
void BrowserWindowController::navigateToAppPath(const std::string& path) {
    const std::string absolutePath = path.starts_with('/') ? path : "/" + path;
    if (auto url = Url::parse(AppConfig::adviserOrigin().origin() + absolutePath)) load(*url);
}

void BrowserWindowController::reloadPage(bool bypassCache) {
    hideOfflineView();
    if (bypassCache) {
        webView_->reloadFromOrigin();
    } else if (!currentURL()) {
        // With no address there is nothing to reload, so the start page is loaded instead.
        load(AppConfig::adviserOrigin());
    } else {
        webView_->reload();
    }
}

// Loads an address afresh instead of reloading, since after a failure the view may hold no page.
// The view's own address comes first and the last committed one stands in when there is none;
// anything but http or https, such as about:blank, leads to the Adviser origin.
void BrowserWindowController::retryLoad() {
    const auto url = currentURL() ? currentURL() : lastPageURL_;
    load(url && url->scheme().starts_with("http") ? *url : AppConfig::adviserOrigin());
}

void BrowserWindowController::goBack() {
    webView_->goBack();
}
void BrowserWindowController::goForward() {
    webView_->goForward();
}

void BrowserWindowController::setToolbarVisible(bool visible) {
    if (!isPopupWindow_) toolbar_.set_visible(visible);
}

void BrowserWindowController::updateNavigationButtons() {
    backButton_.set_sensitive(webView_->canGoBack());
    forwardButton_.set_sensitive(webView_->canGoForward());
}

void BrowserWindowController::updateLoadingState() {
    const bool loading = webView_->isLoading();
    if (loading) {
        setToolbarIcon(reloadButton_, "xmark", "Stop");
    } else {
        setToolbarIcon(reloadButton_, "arrow.clockwise", "Reload");
    }
    // Loading can end without the progress reaching 0.99, for example when it is stopped, and the
    // bar would then stay on screen.
    if (!loading) fadeOutProgressBar();
    updateNavigationButtons();
}

// Up to 0.02 the bar's opacity is left alone, between 0.02 and 0.99 it is shown, and from 0.99 it
// fades: 0.3 shows a bar about a third full, 0.995 starts the fade.
void BrowserWindowController::updateProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    progressBar_.set_fraction(progress);
    if (progress > 0.02 && progress < 0.99) {
        // A new load may begin while the last bar is still fading. Resetting stops that fade but
        // also writes its starting opacity, so the full opacity is set afterwards.
        if (progressFade_) adw_animation_reset(progressFade_);
        progressBar_.set_opacity(1);
    } else if (progress >= 0.99) {
        fadeOutProgressBar();
    }
}

// Both the progress and the end of loading can ask for the fade, so a bar already hidden or fading
// is left alone; restarting would make it flicker. The animation is built once and reused, each
// time starting from the opacity the bar has now.
void BrowserWindowController::fadeOutProgressBar() {
    const double opacity = progressBar_.get_opacity();
    if (opacity == 0) return;
    if (!progressFade_) {
        auto* target = adw_property_animation_target_new(G_OBJECT(progressBar_.gobj()), "opacity");
        progressFade_ = adw_timed_animation_new(GTK_WIDGET(progressBar_.gobj()), opacity, 0,
                                                progressFadeMilliseconds, target);
    } else if (adw_animation_get_state(progressFade_) == ADW_ANIMATION_PLAYING) {
        return;
    }
    adw_timed_animation_set_value_from(ADW_TIMED_ANIMATION(progressFade_), opacity);
    adw_animation_reset(progressFade_);
    adw_animation_play(progressFade_);
}

// A title of nothing but white space counts as missing and gives the application's name. After the
// close the tab or window may be gone, so nothing is written to it.
void BrowserWindowController::updateTitle() {
    if (closed_) return;
    Glib::ustring title = unicode_text::trimmed(webView_->title());
    if (title.empty()) title = appName;
    if (group_) group_->setPageTitle(root_, title);
    if (popupWindow_) popupWindow_->set_title(title);
}

void BrowserWindowController::showFindBar() {
    findBar_.present();
}

void BrowserWindowController::performFind(const std::string& query, bool backwards) {
    const std::string text = unicode_text::trimmed(query);
    // A query of blanks ends the search and removes its marks instead of looking for spaces.
    if (text.empty()) {
        clearPageSelection();
    } else {
        webView_->find(text, backwards);
    }
}

// Ending the engine's search and removing the page's selection are separate steps, because a match
// can stay selected after the search is over. The script tests that `getSelection` exists, and its
// result is not needed.
void BrowserWindowController::clearPageSelection() {
    webView_->finishFind();
    webView_->evaluateJavaScript("window.getSelection && window.getSelection().removeAllRanges();",
                                 nullptr);
}

void BrowserWindowController::printCurrentPage() {
    webView_->print(window());
}

void BrowserWindowController::copyCurrentURL() {
    const auto url = currentURL();
    if (!url) return;
    root_.get_clipboard()->set_text(url->text());
    downloadToast_.present(DownloadNotice::info("Link copied to clipboard"));
}

void BrowserWindowController::openCurrentURLInBrowser() {
    // Without a current address the Adviser start page is opened, so the command still does
    // something.
    DesktopLauncher::openURI(currentURL().value_or(AppConfig::adviserOrigin()).text());
}

void BrowserWindowController::zoomIn() {
    webView_->setZoomLevel(PageZoom::zoomedIn(zoomLevel()));
}
void BrowserWindowController::zoomOut() {
    webView_->setZoomLevel(PageZoom::zoomedOut(zoomLevel()));
}
void BrowserWindowController::resetZoom() {
    webView_->setZoomLevel(PageZoom::actualSize);
}

void BrowserWindowController::showOfflineView() {
    offlineView_.set_visible(true);
}
void BrowserWindowController::hideOfflineView() {
    offlineView_.set_visible(false);
}

void BrowserWindowController::dismissSplashIfNeeded() {
    if (!splashView_) return;
    // Stops the 6-second timer when the splash goes earlier.
    splashSafetyTimer_.disconnect();
    // The pointer is emptied before the fade begins, so a second call during the fade finds
    // nothing to do and the view, which removes itself, is not touched again.
    std::exchange(splashView_, nullptr)->fadeOutAndRemove();
}

// Shows the update screen for a manifest, or takes it away when there is none. The callbacks are
// replaced in both cases, so those of an earlier manifest do not linger.
void BrowserWindowController::setMandatoryUpdate(
    const std::optional<DesktopUpdateManifest>& manifest, std::function<void()> onUpdateNow,
    std::function<void()> onManualDownload) {
    mandatoryUpdateView_.onUpdateNow = std::move(onUpdateNow);
    mandatoryUpdateView_.onManualDownload = std::move(onManualDownload);
    if (manifest) {
        mandatoryUpdateView_.configure(*manifest);
        // Above any layer added since, such as the lock screen.
        lockLayer_.remove_overlay(mandatoryUpdateView_);
        // Taking the view out and adding it again is what raises it, since overlays stack in the
        // order they are added. It is a member of this controller, so it survives being removed.
        lockLayer_.add_overlay(mandatoryUpdateView_);
    }
    mandatoryUpdateView_.set_visible(manifest.has_value());
    // Comes after the screen is shown or hidden, because the sensitivity depends on whether it is
    // up.
    applyCoverSensitivity();
}

// Nothing under a cover takes keys or clicks, whichever of the lock and the mandatory
// update screen is up. Above the lock the toolbar keeps only what is safe while locked,
// locking and the settings; under the update screen it takes nothing.
void BrowserWindowController::applyCoverSensitivity() {
    // Worked out from both covers each time, so lifting one does not free the page while the other
    // is still up: unlocking under an update screen changes nothing here.
    const bool covered = isLocked_ || isShowingMandatoryUpdate();
    // The lock and settings buttons are left out of this list on purpose for the locked state; the
    // toolbar as a whole is switched off below when the update screen is up.
    for (Gtk::Widget* under : std::initializer_list<Gtk::Widget*>{
             &webView_->widget(), &meetingDrawer_, &offerBanner_, &navSegment_, &reloadButton_,
             &quickSignInButton_, &meetingToolbarButton_}) {
        under->set_sensitive(!covered);
    }
    toolbar_.set_sensitive(!isShowingMandatoryUpdate());
}

}  // namespace quendra
