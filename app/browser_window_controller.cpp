/*
 * Ties a web view to its toolbar, overlays and the window that shows it. The constructor builds
 * the widgets and wires the callbacks; attachToGroup or presentPopup then puts root_ into a tab
 * group or a window of its own. From there the engine's callbacks drive the title, buttons,
 * progress bar, splash and offline screen, while user commands go the other way into the web view.
 * Closing runs through the platform window and ends in windowWillClose, which sets closed_ and
 * later tells the delegate.
 */
#include "app/browser_window_controller.hpp"

#include <algorithm>

#include "app/accessible_label.hpp"
#include "app/desktop_launcher.hpp"
#include "app/icon_names.hpp"
#include "app/splash_overlay_view.hpp"
#include "app/tab_group_window.hpp"
#include "core/app_config.hpp"
#include "core/page_zoom.hpp"

namespace quendra {
namespace {

const Glib::ustring appName(AppConfig::appName.data(), AppConfig::appName.size());

// Strips white space from both ends only, so "  a b " becomes "a b". Text made up of nothing but
// white space comes back empty, which updateTitle and performFind both test for. The predicate
// takes an unsigned char because std::isspace is undefined for negative values, which the bytes of
// UTF-8 text can be where char is signed.
Glib::ustring trimmed(std::string value) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), isSpace));
    value.erase(std::find_if_not(value.rbegin(), value.rend(), isSpace).base(), value.end());
    return value;
}

// The buttons show an icon without text, so the accessible label is what a screen reader has to
// announce. updateLoadingState comes back here to change icon and label together.
void setToolbarIcon(Gtk::Button& button, const char* symbolName, const char* description) {
    button.set_icon_name(IconNames::themeIconName(symbolName).value_or(""));
    setAccessibleLabel(button, description);
}

}  // namespace

// webViewDelegate_ is built from *webView_, so webView_ has to stay declared before it. The window
// is looked up through a callback because neither group_ nor popupWindow_ is set until the
// controller has been placed.
BrowserWindowController::BrowserWindowController(Options options, AppSettings& settings)
    : isPrimaryWindow_(options.isPrimaryWindow),
      isPopupWindow_(options.isPopupWindow),
      popupSize_(options.popupSize),
      settings_(settings),
      webView_(std::move(options.webView)),
      webViewDelegate_(*webView_, settings, options.isPrimaryWindow, [this] { return window(); }) {
    // The page paints its own background; the window shows through while it loads.
    webView_->setDrawsBackground(false);

    setupToolbar();
    // The toolbar is appended to root_ before the overlay, which puts it above the page.
    setupLayout(options.showSplash);
    setupObservers();
    setupWebViewDelegate();
    setupDownloadCallbacks();
    // Loading comes last so that the callbacks set above see the first page from its start.
    // Without a URL nothing is loaded here, which suits a view the engine fills itself.
    if (options.url) load(*options.url);
}

BrowserWindowController::~BrowserWindowController() {
    // The timer's callback holds a bare this pointer, so it must not fire once the controller is
    // gone.
    splashSafetyTimer_.disconnect();
}

void BrowserWindowController::setupToolbar() {
    // A pop-up never gets the toolbar into root_. Its buttons still exist as members, so the
    // update methods may set them without asking which kind of window this is.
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
    reloadButton_.set_tooltip_text("Reload Page (Ctrl+R)");
    // One button serves two actions, chosen by the state of the view at the moment of the click.
    reloadButton_.signal_clicked().connect([this] {
        if (webView_->isLoading()) {
            webView_->stopLoading();
        } else {
            reloadPage(false);
        }
    });
    toolbar_.append(navSegment_);
    toolbar_.append(reloadButton_);
    toolbar_.set_visible(settings_.showToolbar());
    root_.append(toolbar_);
}

// The overlays stack in the order they are added, lowest first: progress bar, find
// bar, toast, offline screen, splash. Later layers (lock, mandatory update) go on top.
void BrowserWindowController::setupLayout(bool showSplash) {
    webView_->widget().set_hexpand(true);
    webView_->widget().set_vexpand(true);
    overlay_.set_child(webView_->widget());
    progressBar_.add_css_class("qd-load-progress");
    progressBar_.set_valign(Gtk::Align::START);
    progressBar_.set_halign(Gtk::Align::FILL);
    // The bar lies over the top edge of the page; without this it would catch clicks meant for
    // what is beneath it.
    progressBar_.set_can_target(false);
    progressBar_.set_opacity(0);
    overlay_.add_overlay(progressBar_);

    findBar_.set_margin_top(12);
    findBar_.set_margin_end(16);
    findBar_.set_visible(false);
    findBar_.onSearch = [this](const std::string& query, bool backwards) {
        performFind(query, backwards);
    };
    findBar_.onClose = [this] { clearPageSelection(); };
    overlay_.add_overlay(findBar_);
    overlay_.add_overlay(downloadToast_.widget());

    offlineView_.set_visible(false);
    offlineView_.onRetry = [this] { retryLoad(); };
    overlay_.add_overlay(offlineView_);

    if (showSplash) {
        splashView_ = Gtk::make_managed<SplashOverlayView>();
        overlay_.add_overlay(*splashView_);
        // An upper limit of six seconds, in case nothing dismisses the splash earlier. Returning
        // false makes the timer fire once.
        splashSafetyTimer_ = Glib::signal_timeout().connect_seconds(
            [this] {
                dismissSplashIfNeeded();
                return false;
            },
            6);
    }
    overlay_.set_vexpand(true);
    root_.append(overlay_);
}

void BrowserWindowController::setupObservers() {
    // The view is owned by this controller, so its callbacks never outlive it.
    webView_->onTitleChanged = [this] { updateTitle(); };
    webView_->onIsLoadingChanged = [this] { updateLoadingState(); };
    webView_->onProgressChanged = [this](double progress) { updateProgress(progress); };
    webView_->onBackForwardChanged = [this] { updateNavigationButtons(); };
    // A crashed page would leave the window blank; the offline screen offers the reload.
    webView_->onWebProcessTerminated = [this] {
        dismissSplashIfNeeded();
        showOfflineView();
    };
    // No change has been reported yet, so the buttons take their first state from the view
    // directly.
    updateNavigationButtons();
}

// The two open callbacks answer with a bool: true when the delegate returned a controller for the
// new window, false when there is no delegate or it returned null.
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
    // Each committed page replaces the remembered address, which retryLoad falls back on when the
    // view no longer has one.
    webViewDelegate_.onCommitted = [this] { lastPageURL_ = currentURL(); };
    webViewDelegate_.onOfflineScreenChanged = [this](bool visible) {
        visible ? showOfflineView() : hideOfflineView();
    };
    webViewDelegate_.onDismissSplash = [this] { dismissSplashIfNeeded(); };
}

// The manager follows each download the engine starts and reports its end here, where the toast
// shows it. Downloads saved from a blob arrive through the same two callbacks.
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

// A null `after` is passed on as a null sibling. The title is set last because setPageTitle needs
// both group_ and the page to be in place.
void BrowserWindowController::attachToGroup(TabGroupWindow& group, BrowserWindowController* after,
                                            bool select) {
    group_ = &group;
    group.addPage(root_, after ? &after->root_ : nullptr, select);
    updateTitle();
}

// Does nothing for a pop-up, which has no group, or when the tab is already there. The old group
// must hand the page over before group_ changes, as it is reached through that pointer; the new
// group then needs the title again.
void BrowserWindowController::moveToGroup(TabGroupWindow& group) {
    if (!group_ || group_ == &group) return;
    group_->transferPage(root_, group);
    group_ = &group;
    updateTitle();
}

void BrowserWindowController::presentPopup(Gtk::Application& application) {
    popupWindow_ = std::make_unique<Gtk::Window>();
    application.add_window(*popupWindow_);
    // A requested size loses its fraction in the casts below, so 640.7 becomes 640. The size
    // request sets a floor: a pop-up asking for 300 by 200 still gets at least 420 by 480.
    const PopupSize size = popupSize_.value_or(PopupSize{1440, 900});
    popupWindow_->set_default_size(static_cast<int>(size.width), static_cast<int>(size.height));
    popupWindow_->set_size_request(420, 480);
    popupWindow_->set_child(root_);
    // Connected ahead of GTK's default handler. Returning false lets that handler go on and close
    // the window; true would keep it open.
    popupWindow_->signal_close_request().connect(
        [this] {
            windowWillClose();
            return false;
        },
        false);
    updateTitle();
    popupWindow_->present();
}

// Null until attachToGroup or presentPopup has run, so callers have to check.
Gtk::Window* BrowserWindowController::window() const {
    if (popupWindow_) return popupWindow_.get();
    return group_;
}

void BrowserWindowController::present() {
    if (group_) group_->selectPage(root_);
    if (Gtk::Window* shown = window()) shown->present();
}

// Only asks the platform side to close. For a pop-up the close request signal then leads to
// windowWillClose, and closed_ is set there rather than here.
void BrowserWindowController::close() {
    // Its platform window is already gone.
    if (closed_) return;
    if (group_) {
        group_->closePage(root_);
    } else if (popupWindow_) {
        popupWindow_->close();
    }
}

// An active window is enough for a pop-up. A tab must also be the selected page, since the other
// tabs of its group share the same active window.
bool BrowserWindowController::isKey() const {
    const Gtk::Window* shown = window();
    if (!shown || !shown->is_active()) return false;
    return !group_ || group_->isSelected(const_cast<Gtk::Box&>(root_));
}

// The flag makes repeated calls harmless, so the delegate hears of a close at most once. The idle
// callback holds weak pointers and does nothing if either side has gone by then.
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

// Accepts a path with or without its leading slash: "offers" and "/offers" both give the origin
// followed by "/offers". A result that does not parse as a URL is ignored.
void BrowserWindowController::navigateToAppPath(const std::string& path) {
    const std::string absolutePath = path.starts_with('/') ? path : "/" + path;
    if (auto url = Url::parse(AppConfig::adviserOrigin().origin() + absolutePath)) load(*url);
}

// Bypassing the cache takes precedence. Otherwise a view without an address has nothing to reload,
// so the adviser origin is loaded instead.
void BrowserWindowController::reloadPage(bool bypassCache) {
    hideOfflineView();
    if (bypassCache) {
        webView_->reloadFromOrigin();
    } else if (!currentURL()) {
        load(AppConfig::adviserOrigin());
    } else {
        webView_->reload();
    }
}

// Prefers the view's own address, then the last committed one. The prefix test admits both http
// and https; an address such as about:blank, or none at all, leads to the adviser origin.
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
    // Loading can end before progress nears 1, for instance when stopped at 0.4, so the bar is
    // hidden here as well as in updateProgress.
    if (!loading) progressBar_.set_opacity(0);
    updateNavigationButtons();
}

void BrowserWindowController::updateProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    progressBar_.set_fraction(progress);
    if (progress > 0.02 && progress < 0.99) {
        progressBar_.set_opacity(1);
    } else if (progress >= 0.99) {
        progressBar_.set_opacity(0);
    }
}

// A page with a missing or blank title shows the application's name. Once closed_ is set the call
// returns early, because the engine may still report titles after the tab or window has gone.
void BrowserWindowController::updateTitle() {
    if (closed_) return;
    Glib::ustring title = trimmed(webView_->title());
    if (title.empty()) title = appName;
    if (group_) group_->setPageTitle(root_, title);
    if (popupWindow_) popupWindow_->set_title(title);
}

void BrowserWindowController::showFindBar() {
    findBar_.present();
}

void BrowserWindowController::performFind(const std::string& query, bool backwards) {
    const std::string text = trimmed(query);
    if (text.empty()) {
        clearPageSelection();
    } else {
        webView_->find(text, backwards);
    }
}

// Ending the search and clearing the selection are separate steps, as the page keeps its own
// selection. The script checks that getSelection exists before calling it.
void BrowserWindowController::clearPageSelection() {
    webView_->finishFind();
    webView_->evaluateJavaScript("window.getSelection && window.getSelection().removeAllRanges();",
                                 nullptr);
}

void BrowserWindowController::printCurrentPage() {
    webView_->print(window());
}

// With no address the clipboard is left alone and no toast appears, so the message is shown only
// after text has been set.
void BrowserWindowController::copyCurrentURL() {
    const auto url = currentURL();
    if (!url) return;
    root_.get_clipboard()->set_text(url->text());
    downloadToast_.present(DownloadNotice::info("Link copied to clipboard"));
}

void BrowserWindowController::openCurrentURLInBrowser() {
    DesktopLauncher::openURI(currentURL().value_or(AppConfig::adviserOrigin()).text());
}

// Each step starts from the level the view reports now; the controller keeps no copy that could
// drift from it.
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

// Safe to call repeatedly, as the delegate, a crashed page and the timer all may. The pointer is
// cleared before the fade starts because the view removes itself afterwards, so isShowingSplash
// turns false while the fade is still running.
void BrowserWindowController::dismissSplashIfNeeded() {
    if (!splashView_) return;
    splashSafetyTimer_.disconnect();
    std::exchange(splashView_, nullptr)->fadeOutAndRemove();
}

}  // namespace quendra
