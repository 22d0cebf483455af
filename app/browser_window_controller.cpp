#include "app/browser_window_controller.hpp"

#include <algorithm>

#include "app/tab_group_window.hpp"
#include "app/view_style_sheet.hpp"
#include "core/app_config.hpp"
#include "core/web_bridge_script.hpp"

namespace quendra {
namespace {

const Glib::ustring appName(AppConfig::appName.data(), AppConfig::appName.size());

constexpr guint toastSeconds = 5;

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
    setupPageBridge();
    if (options.url) load(*options.url);
}

BrowserWindowController::~BrowserWindowController() {
    if (lockFade_) {
        adw_animation_skip(lockFade_);
        g_object_unref(lockFade_);
    }
    if (toast_) g_signal_handlers_disconnect_by_data(toast_, this);
}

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
    setPillButtonContent(quickSignInButton_, "Touch ID Sign-In", "touchid");
    stylePillButton(quickSignInButton_, PillVariant::primary);
    quickSignInButton_.set_size_request(140, 28);
    quickSignInButton_.set_hexpand(true);
    quickSignInButton_.set_halign(Gtk::Align::END);
    quickSignInButton_.set_tooltip_text("Fill and sign in using Touch ID and Apple Keychain");
    quickSignInButton_.set_visible(false);
    quickSignInButton_.signal_clicked().connect([this] {
        tellDelegate(
            [this](auto& delegate) { delegate.browserWindowDidRequestQuickSignIn(*this); });
    });
    lockToolbarButton_.set_icon_name(themeIconName("lock.fill"));
    lockToolbarButton_.set_tooltip_text("Lock " + appName + " (Ctrl+Shift+L)");
    lockToolbarButton_.signal_clicked().connect([this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidRequestLock(*this); });
    });
    settingsButton_.set_icon_name(themeIconName("gearshape").empty() ? "emblem-system-symbolic"
                                                                     : themeIconName("gearshape"));
    settingsButton_.set_tooltip_text(appName + " Settings (Ctrl+,)");
    settingsButton_.signal_clicked().connect([this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidRequestSettings(*this); });
    });
    // The flexible space: everything after it sits at the trailing end.
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    toolbar_.append(backButton_);
    toolbar_.append(forwardButton_);
    toolbar_.append(reloadButton_);
    toolbar_.append(*spacer);
    toolbar_.append(quickSignInButton_);
    toolbar_.append(lockToolbarButton_);
    toolbar_.append(settingsButton_);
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

    offerBanner_.set_size_request(-1, 60);
    offerRevealer_.set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
    offerRevealer_.set_child(offerBanner_);
    offerRevealer_.set_reveal_child(false);
    offerBanner_.onAccept = [this] {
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

    toastOverlay_ = ADW_TOAST_OVERLAY(adw_toast_overlay_new());
    adw_toast_overlay_set_child(toastOverlay_, GTK_WIDGET(content_.gobj()));
    gtk_widget_set_vexpand(GTK_WIDGET(toastOverlay_), TRUE);
    lockLayer_.set_child(*Glib::wrap(GTK_WIDGET(toastOverlay_)));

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
    lockLayer_.set_vexpand(true);
    root_.append(lockLayer_);
}

void BrowserWindowController::setupPageBridge() {
    // The bridge belongs to this controller and goes with it, so its callbacks may use it.
    pageBridge_ = PageBridge::install(*webView_);
    pageBridge_->onAuthSnapshot = [this](const WebAuthSnapshot& snapshot) {
        tellDelegate(
            [&](auto& delegate) { delegate.browserWindowDidReceiveAuthSnapshot(*this, snapshot); });
    };
    pageBridge_->onLoginSubmitted = [this](const std::string& email, const std::string& password) {
        tellDelegate(
            [&](auto& delegate) { delegate.browserWindowDidSubmitLogin(*this, email, password); });
    };
    pageBridge_->onAuthTokenReady = [this] {
        tellDelegate([this](auto& delegate) { delegate.browserWindowDidReceiveAuthToken(*this); });
    };
}

void BrowserWindowController::tellDelegate(
    const std::function<void(BrowserWindowDelegate&)>& report) {
    if (auto delegate = delegate_.lock()) report(*delegate);
}

void BrowserWindowController::setLocked(bool locked, BiometryKind biometry,
                                        const std::optional<std::string>& userName,
                                        const std::optional<std::string>& userEmail,
                                        bool animated) {
    lockOverlay_.configure(biometry, userName, userEmail);
    // Nothing behind the cover may take keys while it is up.
    webView_->widget().set_sensitive(!locked);
    if (locked) {
        lockOverlay_.setStatus(std::nullopt, false);
        lockOverlay_.setBusy(false);
        if (lockFade_ && adw_animation_get_value(lockFade_) < 1.0 &&
            adw_timed_animation_get_value_to(ADW_TIMED_ANIMATION(lockFade_)) == 0.0) {
            // Locked again while the cover was fading away: it stays, fully opaque.
            adw_animation_reset(lockFade_);
            lockOverlay_.set_opacity(1);
        }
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
        runLockFade(lockOverlay_.get_opacity(), 0, 200);
    } else {
        lockOverlay_.set_visible(false);
    }
}

void BrowserWindowController::runLockFade(double from, double to, guint milliseconds) {
    if (lockFade_) {
        adw_animation_reset(lockFade_);
        g_object_unref(lockFade_);
    }
    auto* target = adw_property_animation_target_new(G_OBJECT(lockOverlay_.gobj()), "opacity");
    lockFade_ =
        adw_timed_animation_new(GTK_WIDGET(lockOverlay_.gobj()), from, to, milliseconds, target);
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
    offerBanner_.configure(std::string(biometry_kind::displayName(biometry)),
                           std::string(biometry_kind::sfSymbolName(biometry)), isUpdate, email);
    offerRevealer_.set_transition_duration(220);
    offerRevealer_.set_reveal_child(true);
}

void BrowserWindowController::hideQuickSignInOffer() {
    offerRevealer_.set_transition_duration(180);
    offerRevealer_.set_reveal_child(false);
}

void BrowserWindowController::setQuickSignInButton(bool visible, BiometryKind biometry) {
    isQuickSignInButtonVisible_ = visible;
    if (isPopupWindow_) return;
    quickSignInButton_.set_visible(visible);
    setPillButtonContent(quickSignInButton_,
                         std::string(biometry_kind::displayName(biometry)) + " Sign-In",
                         biometry_kind::sfSymbolName(biometry));
    stylePillButton(quickSignInButton_, PillVariant::primary);
}

void BrowserWindowController::executeQuickSignInFill(const std::string& email,
                                                     const std::string& password,
                                                     std::function<void(bool filled)> completion) {
    const auto page = webView_->url();
    if (!page || !WebBridgeScript::mayFillLoginAt(*page)) {
        Glib::signal_idle().connect_once(
            [completion = std::move(completion)] { completion(false); });
        return;
    }
    webView_->evaluateJavaScript(
        WebBridgeScript::fillLoginCall(email, password),
        [completion = std::move(completion)](ScriptResult result) {
            if (result.error) return completion(false);
            completion(WebBridgeScript::fillLoginSucceeded(result.valueJSON.value_or("")));
        });
}

void BrowserWindowController::showToast(const std::string& message, ToastTone tone) {
    if (toast_) {
        g_signal_handlers_disconnect_by_data(toast_, this);
        adw_toast_dismiss(toast_);
    }
    toast_ = adw_toast_new(message.c_str());
    adw_toast_set_timeout(toast_, toastSeconds);
    adw_toast_set_priority(
        toast_, tone == ToastTone::error ? ADW_TOAST_PRIORITY_HIGH : ADW_TOAST_PRIORITY_NORMAL);
    g_signal_connect(toast_, "dismissed", G_CALLBACK(+[](AdwToast*, gpointer data) {
                         static_cast<BrowserWindowController*>(data)->toast_ = nullptr;
                     }),
                     this);
    adw_toast_overlay_add_toast(toastOverlay_, toast_);
}

std::optional<std::string> BrowserWindowController::toastMessage() const {
    if (!toast_) return std::nullopt;
    return std::string(adw_toast_get_title(toast_));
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
