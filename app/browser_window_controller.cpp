#include "app/browser_window_controller.hpp"

#include <algorithm>

#include "app/tab_group_window.hpp"
#include "core/app_config.hpp"

namespace quendra {
namespace {

const Glib::ustring appName(AppConfig::appName.data(), AppConfig::appName.size());

Glib::ustring trimmed(std::string value) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), isSpace));
    value.erase(std::find_if_not(value.rbegin(), value.rend(), isSpace).base(), value.end());
    return value;
}

}  // namespace

BrowserWindowController::BrowserWindowController(Options options, AppSettings& settings)
    : isPrimaryWindow_(options.isPrimaryWindow),
      isPopupWindow_(options.isPopupWindow),
      popupSize_(options.popupSize),
      settings_(settings),
      webView_(std::make_shared<WebEngineView>(options.configuration)) {
    // The page paints its own background; the window shows through while it loads.
    webView_->setDrawsBackground(false);

    setupToolbar();
    setupLayout();
    setupObservers();
    if (options.url) load(*options.url);
}

BrowserWindowController::~BrowserWindowController() = default;

void BrowserWindowController::setupToolbar() {
    if (isPopupWindow_) return;
    toolbar_.add_css_class("toolbar");
    backButton_.set_icon_name("go-previous-symbolic");
    backButton_.set_tooltip_text("Navigate Back or Forward");
    backButton_.signal_clicked().connect([this] { goBack(); });
    forwardButton_.set_icon_name("go-next-symbolic");
    forwardButton_.set_tooltip_text("Navigate Back or Forward");
    forwardButton_.signal_clicked().connect([this] { goForward(); });
    reloadButton_.set_icon_name("view-refresh-symbolic");
    reloadButton_.set_tooltip_text("Reload Page (Ctrl+R)");
    reloadButton_.signal_clicked().connect([this] {
        if (webView_->isLoading()) {
            webView_->stopLoading();
        } else {
            reloadPage(false);
        }
    });
    toolbar_.append(backButton_);
    toolbar_.append(forwardButton_);
    toolbar_.append(reloadButton_);
    toolbar_.set_visible(settings_.showToolbar());
    root_.append(toolbar_);
}

void BrowserWindowController::setupLayout() {
    webView_->widget().set_hexpand(true);
    webView_->widget().set_vexpand(true);
    overlay_.set_child(webView_->widget());
    progressBar_.add_css_class("osd");
    progressBar_.set_valign(Gtk::Align::START);
    progressBar_.set_halign(Gtk::Align::FILL);
    progressBar_.set_can_target(false);
    progressBar_.set_opacity(0);
    overlay_.add_overlay(progressBar_);
    overlay_.set_vexpand(true);
    root_.append(overlay_);
}

void BrowserWindowController::setupObservers() {
    // The view is owned by this controller, so its callbacks never outlive it.
    webView_->onTitleChanged = [this] { updateTitle(); };
    webView_->onIsLoadingChanged = [this] { updateLoadingState(); };
    webView_->onProgressChanged = [this](double progress) { updateProgress(progress); };
    webView_->onBackForwardChanged = [this] { updateNavigationButtons(); };
    updateNavigationButtons();
}

void BrowserWindowController::attachToGroup(TabGroupWindow& group, BrowserWindowController* after,
                                            bool select) {
    group_ = &group;
    group.addPage(root_, after ? &after->root_ : nullptr, select);
    updateTitle();
}

void BrowserWindowController::presentPopup(Gtk::Application& application) {
    popupWindow_ = std::make_unique<Gtk::Window>();
    application.add_window(*popupWindow_);
    const PopupSize size = popupSize_.value_or(PopupSize{1440, 900});
    popupWindow_->set_default_size(static_cast<int>(size.width), static_cast<int>(size.height));
    popupWindow_->set_size_request(420, 480);
    popupWindow_->set_child(root_);
    popupWindow_->signal_close_request().connect(
        [this] {
            windowWillClose();
            return false;
        },
        false);
    updateTitle();
    popupWindow_->present();
}

Gtk::Window* BrowserWindowController::window() const {
    if (popupWindow_) return popupWindow_.get();
    return group_;
}

void BrowserWindowController::present() {
    if (group_) group_->selectPage(root_);
    if (Gtk::Window* shown = window()) shown->present();
}

void BrowserWindowController::close() {
    if (group_) {
        group_->closePage(root_);
    } else if (popupWindow_) {
        popupWindow_->close();
    }
}

bool BrowserWindowController::isKey() const {
    const Gtk::Window* shown = window();
    if (!shown || !shown->is_active()) return false;
    return !group_ || group_->isSelected(const_cast<Gtk::Box&>(root_));
}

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
    webView_->load(url);
}

void BrowserWindowController::navigateToAppPath(const std::string& path) {
    const std::string absolutePath = path.starts_with('/') ? path : "/" + path;
    if (auto url = Url::parse(AppConfig::adviserOrigin().origin() + absolutePath)) load(*url);
}

void BrowserWindowController::reloadPage(bool bypassCache) {
    if (bypassCache) {
        webView_->reloadFromOrigin();
    } else if (!currentURL()) {
        load(AppConfig::adviserOrigin());
    } else {
        webView_->reload();
    }
}

void BrowserWindowController::retryLoad() {
    const auto url = currentURL();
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
    reloadButton_.set_icon_name(loading ? "process-stop-symbolic" : "view-refresh-symbolic");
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

void BrowserWindowController::updateTitle() {
    Glib::ustring title = trimmed(webView_->title());
    if (title.empty()) title = appName;
    if (group_) group_->setPageTitle(root_, title);
    if (popupWindow_) popupWindow_->set_title(title);
}

}  // namespace quendra
