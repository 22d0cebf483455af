#include "app/app_delegate.hpp"

#include <adwaita.h>

#include <algorithm>

#include "app/password_prompt_dialog.hpp"
#include "core/app_config.hpp"
#include "core/web_bridge_script.hpp"
#include "platform/json_file_store.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Long enough for the window to be on screen before the desktop's prompt covers it.
constexpr auto promptDelay = 350ms;

// Drops the web application's stored sign-in and replaces the page with its login page.
constexpr const char* signOutScript =
    "(function() {\n  try { window.localStorage.removeItem('auth-storage'); } catch(_) {}\n  "
    "window.location.replace('/login');\n})();";

constexpr const char* unlockCancelledStatus =
    "Unlock cancelled. Click the button above to try again.";

void runLater(std::chrono::milliseconds delay, std::function<void()> action) {
    Glib::signal_timeout().connect_once(std::move(action), static_cast<unsigned>(delay.count()));
}

}  // namespace

AppDelegate::Services AppDelegate::Services::standard() {
    const std::string appId(AppConfig::bundleIdentifier());
    Services services;
    services.keychainService = AppConfig::keychainService();
    services.authentication.actionId = appId + ".unlock";
    services.authentication.pamService = appId;
    return services;
}

AppDelegate::AppDelegate(Services services)
    : application_(Gtk::Application::create(std::string(AppConfig::bundleIdentifier()))),
      preferences_(JsonFileStore::standard()),
      settings_(*preferences_),
      credentialStore_(services.keychainService),
      authenticator_(services.authentication) {
    // Where the desktop has no polkit agent, the app asks for the password itself.
    authenticator_.onPasswordNeeded = [this](const std::string& reason, auto answer) {
        const auto active = activeBrowserWindow();
        PasswordPromptDialog::present(active ? active->window() : nullptr, reason,
                                      std::move(answer));
    };
    application_->signal_startup().connect([this] {
        adw_init();
        addActions();
    });
}

AppDelegate::~AppDelegate() = default;

int AppDelegate::run(int argc, char* argv[]) {
    // A second launch reaches the running instance as another activation.
    application_->signal_activate().connect([this] {
        if (hasLaunched_) {
            applicationShouldHandleReopen();
        } else {
            hasLaunched_ = true;
            applicationDidFinishLaunching();
        }
    });
    // Closing the last window leaves the application running until the user quits.
    application_->hold();
    return application_->run(argc, argv);
}

void AppDelegate::applicationDidFinishLaunching() {
    launch(AppConfig::adviserOrigin());
}

void AppDelegate::launch(const Url& startURL) {
    const bool lockedAtLaunch = lockCoordinator().evaluateInitialLock(true);
    showInNewGroup(createBrowserWindow(startURL, std::nullopt, true, false, std::nullopt, true));
    if (!lockedAtLaunch) return;
    applyLockStateToAllWindows(false);
    runLater(promptDelay, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) self->promptBiometricUnlock();
    });
}

void AppDelegate::addActions() {
    const auto add = [this](const char* name, const char* accel, std::function<void()> command) {
        application_->add_action(name, std::move(command));
        application_->set_accels_for_action(std::string("app.") + name, {accel});
    };
    // Ctrl+Alt+L locks the whole screen on many desktops; the app's lock takes Shift.
    add("lockNow", "<Primary><Shift>l", [this] { lockNow(); });
    add("openSettings", "<Primary>comma", [this] { openSettings(); });
}

void AppDelegate::applicationShouldHandleReopen() {
    const bool anyVisible =
        std::any_of(windowControllers_.begin(), windowControllers_.end(),
                    [](const auto& c) { return c->window() && c->window()->is_visible(); });
    if (anyVisible) return;
    if (windowControllers_.empty()) {
        showInNewGroup(createBrowserWindow(AppConfig::adviserOrigin(), std::nullopt, true, false,
                                           std::nullopt, false));
    } else {
        windowControllers_.front()->present();
    }
}

std::shared_ptr<BrowserWindowController> AppDelegate::createBrowserWindow(
    const std::optional<Url>& url, const std::optional<WebViewConfiguration>& configuration,
    bool isPrimary, bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash) {
    BrowserWindowController::Options options{
        url,       configuration.value_or(WebViewConfiguration::makeDefault()),
        isPrimary, isPopup,
        popupSize, showSplash};
    auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
    controller->setDelegate(weak_from_this());
    windowControllers_.push_back(controller);
    // A window opened while locked is born covered.
    if (lockCoordinator().isLocked()) {
        controller->setLocked(true, authenticator_.availableBiometry(),
                              settings_.lastKnownUserName(), settings_.lastKnownUserEmail(), false);
    }
    return controller;
}

std::shared_ptr<BrowserWindowController> AppDelegate::activeBrowserWindow() const {
    for (const auto& controller : windowControllers_) {
        if (controller->isKey()) return controller;
    }
    return windowControllers_.empty() ? nullptr : windowControllers_.front();
}

void AppDelegate::showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller) {
    auto group = std::make_unique<TabGroupWindow>(application_);
    group->onPageClosed = [this](Gtk::Widget& content) {
        for (const auto& controller : windowControllers_) {
            if (&controller->rootWidget() == &content) controller->windowWillClose();
        }
        forgetEmptyGroups();
    };
    controller->attachToGroup(*group, nullptr, true);
    group->present();
    tabGroups_.push_back(std::move(group));
}

void AppDelegate::forgetEmptyGroups() {
    // Destroyed from idle: the group's own signal handler is still on the stack.
    Glib::signal_idle().connect_once([weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) {
            std::erase_if(self->tabGroups_,
                          [](const auto& group) { return group->pageCount() == 0; });
        }
    });
}

void AppDelegate::browserWindowDidClose(BrowserWindowController& window) {
    std::erase_if(windowControllers_,
                  [&](const auto& controller) { return controller.get() == &window; });
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenNewTab(
    BrowserWindowController& source, const std::optional<Url>& url,
    const std::optional<WebViewConfiguration>& configuration) {
    auto controller =
        configuration
            ? createBrowserWindow(std::nullopt, configuration, false, false, std::nullopt, false)
            : createBrowserWindow(url, std::nullopt, false, false, std::nullopt, false);
    if (TabGroupWindow* group = source.tabGroup()) {
        controller->attachToGroup(*group, &source, true);
        group->present();
    } else {
        showInNewGroup(controller);
    }
    return controller;
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenPopup(
    BrowserWindowController&, const WebViewConfiguration& configuration, PopupSize size) {
    return createBrowserWindow(std::nullopt, configuration, false, true, size, false);
}

SessionLockCoordinator& AppDelegate::lockCoordinator() {
    if (!lockCoordinator_) {
        lockCoordinator_ = std::make_unique<SessionLockCoordinator>(settings_, credentialStore_);
    }
    return *lockCoordinator_;
}

void AppDelegate::forEachWindow(const std::function<void(BrowserWindowController&)>& action) const {
    // A copy: an action may open or close windows.
    const auto windows = windowControllers_;
    for (const auto& window : windows) action(*window);
}

void AppDelegate::applyLockStateToAllWindows(bool animated) {
    const BiometryKind biometry = authenticator_.availableBiometry();
    const bool locked = lockCoordinator().isLocked();
    const auto userName = settings_.lastKnownUserName();
    const auto userEmail = settings_.lastKnownUserEmail();
    forEachWindow([&](BrowserWindowController& window) {
        window.setLocked(locked, biometry, userName, userEmail, animated);
    });
}

void AppDelegate::promptBiometricUnlock() {
    if (!lockCoordinator().isLocked() || isPromptingBiometrics_) return;
    isPromptingBiometrics_ = true;
    forEachWindow([](BrowserWindowController& window) {
        window.lockOverlay().setBusy(true);
        window.lockOverlay().setStatus(std::nullopt, false);
    });
    authenticator_.authenticate("unlock your session",
                                [weakSelf = weak_from_this()](BiometricAuthOutcome outcome) {
                                    if (auto self = weakSelf.lock())
                                        self->finishUnlockPrompt(outcome);
                                });
}

void AppDelegate::finishUnlockPrompt(const BiometricAuthOutcome& outcome) {
    isPromptingBiometrics_ = false;
    forEachWindow([](BrowserWindowController& window) { window.lockOverlay().setBusy(false); });
    switch (outcome.kind) {
        case BiometricAuthOutcome::Kind::authenticated:
            lockCoordinator().markUnlocked();
            applyLockStateToAllWindows(true);
            break;
        case BiometricAuthOutcome::Kind::cancelled:
            forEachWindow([](BrowserWindowController& window) {
                window.lockOverlay().setStatus(unlockCancelledStatus, false);
            });
            break;
        case BiometricAuthOutcome::Kind::failed:
            forEachWindow([&](BrowserWindowController& window) {
                window.lockOverlay().setStatus(outcome.message, true);
            });
            break;
    }
}

void AppDelegate::lockNow() {
    lockCoordinator().lockManually();
    applyLockStateToAllWindows(true);
}

void AppDelegate::browserWindowDidRequestUnlock(BrowserWindowController&) {
    promptBiometricUnlock();
}

void AppDelegate::browserWindowDidRequestLock(BrowserWindowController&) {
    lockNow();
}

void AppDelegate::browserWindowDidRequestSettings(BrowserWindowController&) {
    openSettings();
}

void AppDelegate::browserWindowDidRequestSignOutFromLock(BrowserWindowController&) {
    lockCoordinator().markUnlocked();
    applyLockStateToAllWindows(true);
    forEachWindow([](BrowserWindowController& window) {
        window.webView().evaluateJavaScript(signOutScript, [](ScriptResult) {});
    });
}

void AppDelegate::browserWindowDidReceiveAuthSnapshot(BrowserWindowController& window,
                                                      const WebAuthSnapshot& snapshot) {
    SessionLockCoordinator& coordinator = lockCoordinator();
    const bool wasLocked = coordinator.isLocked();
    const QuickSignInOffer offer = coordinator.handleWebAuthSnapshot(snapshot);
    if (wasLocked && !coordinator.isLocked()) applyLockStateToAllWindows(true);
    updateQuickSignInButtons();
    if (offer.kind != QuickSignInOffer::Kind::none) {
        window.showQuickSignInOffer(authenticator_.availableBiometry(),
                                    offer.kind == QuickSignInOffer::Kind::offerUpdate, offer.email);
    }
    if (coordinator.shouldAutoPromptQuickSignIn()) scheduleAutomaticQuickSignIn(window);
}

void AppDelegate::scheduleAutomaticQuickSignIn(BrowserWindowController& window) {
    // Asked again when the time comes: the page may have moved on.
    runLater(promptDelay, [weakSelf = weak_from_this(), weakWindow = window.weak_from_this()] {
        auto self = weakSelf.lock();
        auto window = weakWindow.lock();
        if (!self || !window || !self->lockCoordinator().shouldAutoPromptQuickSignIn()) return;
        self->runQuickSignIn(*window, true);
    });
}

void AppDelegate::browserWindowDidSubmitLogin(BrowserWindowController&, const std::string& email,
                                              const std::string& password) {
    lockCoordinator().captureTransientLoginSubmission(email, password);
}

void AppDelegate::updateQuickSignInButtons() {
    const bool show = lockCoordinator().shouldShowQuickSignInButton();
    const BiometryKind biometry = authenticator_.availableBiometry();
    forEachWindow(
        [&](BrowserWindowController& window) { window.setQuickSignInButton(show, biometry); });
}

void AppDelegate::browserWindowDidRequestQuickSignIn(BrowserWindowController& window) {
    runQuickSignIn(window, false);
}

void AppDelegate::runQuickSignIn(BrowserWindowController& window, bool isAutomatic) {
    if (isPromptingBiometrics_) return;
    const auto savedEmail = credentialStore_.savedEmail();
    if (!savedEmail) {
        window.showToast("No saved login found in Apple Keychain. Set one up in Settings.",
                         BrowserWindowController::ToastTone::error);
        return;
    }
    if (isAutomatic) lockCoordinator().markAutoFillAttempted();
    isPromptingBiometrics_ = true;
    authenticator_.authenticate("sign in as " + *savedEmail,
                                [weakSelf = weak_from_this(), weakWindow = window.weak_from_this()](
                                    BiometricAuthOutcome outcome) {
                                    auto self = weakSelf.lock();
                                    auto window = weakWindow.lock();
                                    if (!self) return;
                                    // The prompt is over whichever window asked for it.
                                    self->isPromptingBiometrics_ = false;
                                    if (window) self->finishQuickSignIn(*window, outcome);
                                });
}

void AppDelegate::finishQuickSignIn(BrowserWindowController& window,
                                    const BiometricAuthOutcome& outcome) {
    using Tone = BrowserWindowController::ToastTone;
    SessionLockCoordinator& coordinator = lockCoordinator();
    if (outcome.kind == BiometricAuthOutcome::Kind::cancelled) return;
    if (outcome.kind == BiometricAuthOutcome::Kind::failed) {
        coordinator.markAutoFillFailed();
        window.showToast(outcome.message, Tone::error);
        return;
    }
    const CredentialLoadResult loaded = credentialStore_.load();
    if (const auto* error = std::get_if<KeychainStoreError>(&loaded)) {
        coordinator.markAutoFillFailed();
        window.showToast(error->text(), Tone::error);
        return;
    }
    const auto& login = std::get<std::optional<StoredCredentials>>(loaded);
    if (!login) {
        window.showToast("Saved login was not found in Apple Keychain.", Tone::error);
        return;
    }
    window.executeQuickSignInFill(
        login->email, login->password,
        [weakSelf = weak_from_this(), weakWindow = window.weak_from_this()](bool filled) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (filled || !self) return;
            self->lockCoordinator().markAutoFillFailed();
            if (window) {
                window->showToast(
                    "Couldn't find the sign-in fields. Please enter your details manually.",
                    Tone::error);
            }
        });
}

void AppDelegate::browserWindowDidAcceptQuickSignInOffer(BrowserWindowController& window) {
    if (const auto error = lockCoordinator().acceptPendingOffer()) {
        window.showToast(error->text(), BrowserWindowController::ToastTone::error);
        return;
    }
    updateQuickSignInButtons();
    if (settingsController_) settingsController_->refreshValues();
    window.showToast(std::string(biometry_kind::displayName(authenticator_.availableBiometry())) +
                         " Quick Sign-In enabled",
                     BrowserWindowController::ToastTone::info);
}

void AppDelegate::browserWindowDidDismissQuickSignInOffer(BrowserWindowController&,
                                                          bool permanently) {
    lockCoordinator().dismissPendingOffer(permanently);
}

void AppDelegate::openSettings() {
    if (!settingsController_) {
        settingsController_ =
            std::make_unique<SettingsWindowController>(settings_, credentialStore_, authenticator_);
        application_->add_window(settingsController_->window());
        settingsController_->onToolbarVisibilityChanged = [this](bool visible) {
            forEachWindow(
                [visible](BrowserWindowController& window) { window.setToolbarVisible(visible); });
        };
        settingsController_->onCredentialsChanged = [this] { updateQuickSignInButtons(); };
        settingsController_->onClearCacheRequested = [this] { clearWebsiteCache(); };
        settingsController_->onLockNowRequested = [this] { lockNow(); };
    }
    settingsController_->show();
}

void AppDelegate::clearWebsiteCache() {
    WebEngineView::clearWebsiteData(
        WebViewConfiguration::makeDefault(), 0, [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) {
                self->forEachWindow(
                    [](BrowserWindowController& window) { window.reloadPage(true); });
            }
        });
}

}  // namespace quendra
