#include "app/application/app_delegate.hpp"

#include <adwaita.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/browser/web_view_configuration.hpp"
#include "app/widgets/brand_resources.hpp"
#include "core/configuration/app_config.hpp"
#include "platform/application/gio_reachability_source.hpp"
#include "platform/base/debug_log.hpp"
#include "platform/configuration/json_file_store.hpp"

namespace quendra {

AppDelegate::Services AppDelegate::Services::standard() {
    const std::string appId(AppConfig::bundleIdentifier());
    Services services;
    services.keychainService = AppConfig::keychainService();
    services.authentication.actionId = appId + ".unlock";
    services.authentication.pamService = appId;
    services.authentication.signInActionId = appId + ".sign-in";
    // Tests of the demo build check the password against a PAM stack of their own; every
    // other build asks the system's.
    const char* pamFolder = std::getenv("QUENDRA_DEMO_PAM_DIR");
    if (pamFolder && AppConfig::isDemoProfile()) services.authentication.pamConfDir = pamFolder;
    return services;
}

AppDelegate::AppDelegate(Services services)
    : application_(Gtk::Application::create(std::string(AppConfig::bundleIdentifier()))),
      preferences_(JsonFileStore::standard()),
      settings_(*preferences_),
      windows_(application_, settings_),
      lock_(std::make_shared<SessionLockFlow>(application_, settings_, windows_,
                                              services.keychainService,
                                              std::move(services.authentication))),
      meeting_(std::make_shared<MeetingWorkspace>(
          *application_, windows_,
          [this]() -> const WebAuthSnapshot& { return lock_->lockCoordinator().lastSnapshot(); })),
      updates_(std::make_shared<UpdatePresentation>(application_, windows_)),
      commands_(application_, windows_, settings_,
                {.newTab = [this] { newTab(); },
                 .newWindow = [this] { newWindow(); },
                 .checkForUpdates = [this] { updates_->checkForUpdates(); },
                 .lockNow = [this] { lock_->lockNow(); },
                 .openSettings = [this] { lock_->openSettings(); },
                 .toggleMeetingDrawer =
                     [this](BrowserWindowController& window) { meeting_->toggleDrawer(window); },
                 .toolbarToggled = [this] { lock_->refreshSettingsWindow(); }}),
      networkMonitor_(std::make_unique<GioReachabilitySource>()) {
    connectCollaborators();
    application_->signal_startup().connect([] { DebugLog::mark("gtk-started"); });
}

// libadwaita's and the brand's styles, and the brand fonts, are wanted by the first frame,
// not by the first load: they are set up while the engine starts its processes.
void AppDelegate::installStyling() {
    adw_init();
    DebugLog::mark("adwaita-started");
    BrandResources::registerBundledFonts();
    DebugLog::mark("fonts-registered");
    BrandResources::installStyleSheet();
    DebugLog::mark("style-sheet-installed");
}

AppDelegate::~AppDelegate() {
    activityCheck_.disconnect();
}

void AppDelegate::connectCollaborators() {
    lock_->onQuickSignInOfferAccepted = [this] { meeting_->updateAvailability(); };
    lock_->onClearWebsiteCacheRequested = [this] { commands_.clearWebsiteCache(); };
    lock_->onOpenDownloadsFolderRequested = [this] { commands_.openDownloadsFolder(); };
    lock_->onLockApplied = [this](bool locked) { commands_.setContentCommandsEnabled(!locked); };
    meeting_->onRecorderStateChanged = [this] { updates_->meetingRecorderStateChanged(); };
    updates_->isMeetingRecordingActive = [this] { return meeting_->isRecordingActive(); };
}

int AppDelegate::run(int argc, char* argv[]) {
    if (AutomationProbe::requested()) {
        automationProbe_ =
            AutomationProbe::install(*application_, [this] { return windows_.all(); });
    }
    // A second launch reaches the running instance as another activation.
    application_->signal_activate().connect([this] {
        if (hasLaunched_) {
            applicationShouldHandleReopen();
        } else {
            hasLaunched_ = true;
            applicationDidFinishLaunching();
        }
    });
    // Closing the last window leaves the application running until the user quits. Held
    // from its start-up, which only the first instance runs: a second launch hands over
    // to it and ends.
    application_->signal_startup().connect([this] { application_->hold(); });
    return application_->run(argc, argv);
}

void AppDelegate::applicationDidFinishLaunching() {
    launch(AppConfig::adviserOrigin());
}

// The engine's processes take longest to start, so the primary window's page starts loading
// as soon as the launch's lock decision is made, which covers the window before it is first
// shown; the services the first page does not need start while the engine starts.
// Commands and the window-activity watch come first: the lock turns commands off, and the
// primary window's activity must be followed from its start.
void AppDelegate::launch(const Url& startURL) {
    DebugLog::mark("launch");
    commands_.install();
    watchWindowActivity();
    std::shared_ptr<BrowserWindowController> primary;
    lock_->launch([&] {
        primary = createBrowserWindow(startURL, nullptr, true, false, std::nullopt, true);
        DebugLog::mark("window-built");
        installStyling();
        windows_.showInNewGroup(primary);
        DebugLog::mark("window-presented");
    });
    setupSessionEvents();
    setupNetworkMonitor();
    DebugLog::mark("desktop-services-started");
    meeting_->start();
    meeting_->prepare(*primary);
    DebugLog::mark("meeting-started");
    updates_->start();
    DebugLog::mark("updates-started");
}

void AppDelegate::setupSessionEvents() {
    sessionEvents_.onSleepOrLock = [this] {
        lock_->carryOut(LockLifecycle::systemWillSleepOrLock(lock_->lockCoordinator()));
    };
    sessionEvents_.onWake = [this] {
        lock_->carryOut(LockLifecycle::systemDidWake(lock_->lockCoordinator(), isActive_));
        meeting_->systemDidWake();
    };
    sessionEvents_.start();
}

// Windows show the offline screen themselves when a load fails; the network coming back
// retries exactly those.
void AppDelegate::setupNetworkMonitor() {
    networkMonitor_.onStatusChange = [weakSelf = weak_from_this()](bool online) {
        auto self = weakSelf.lock();
        if (!self || !online) return;
        for (const auto& window : self->windows_.all()) {
            if (window->isShowingOfflineView()) window->retryLoad();
        }
    };
    networkMonitor_.start();
}

// The app is active while one of its windows has the focus. Focus passing from one of its
// windows to another leaves none active for a moment, so the state is read once focus
// has settled.
void AppDelegate::watchWindowActivity() {
    application_->signal_window_added().connect([this](Gtk::Window* window) {
        window->property_is_active().signal_changed().connect([this] {
            activityCheck_.disconnect();
            activityCheck_ = Glib::signal_timeout().connect(
                [this] {
                    updateActivity();
                    return false;
                },
                150);
        });
    });
}

void AppDelegate::updateActivity() {
    // The user check's prompt belongs to the app even where the desktop shows it in a window
    // of its own: while it is up the app counts as active, so focus going there and coming
    // back is neither leaving nor returning.
    if (lock_->isPromptingBiometrics()) {
        isActive_ = true;
        return;
    }
    const auto windows = application_->get_windows();
    const bool active =
        std::any_of(windows.begin(), windows.end(), [](Gtk::Window* w) { return w->is_active(); });
    if (active == isActive_) return;
    isActive_ = active;
    active ? applicationDidBecomeActive() : applicationDidResignActive();
}

void AppDelegate::applicationDidBecomeActive() {
    updates_->applicationDidBecomeActive();
    lock_->carryOut(LockLifecycle::appDidBecomeActive(lock_->lockCoordinator(),
                                                      std::chrono::system_clock::now()));
}

void AppDelegate::applicationDidResignActive() {
    LockLifecycle::appDidResignActive(lock_->lockCoordinator(), std::chrono::system_clock::now());
}

// A second launch brings the app forward: its active window, even when minimised or behind
// others, or a new one when none is open.
void AppDelegate::applicationShouldHandleReopen() {
    if (auto window = windows_.active()) {
        window->present();
    } else {
        windows_.showInNewGroup(createBrowserWindow(AppConfig::adviserOrigin(), nullptr, true,
                                                    false, std::nullopt, false));
    }
    lock_->carryOut(
        LockLifecycle::appReopened(lock_->lockCoordinator(), std::chrono::system_clock::now()));
}

std::shared_ptr<BrowserWindowController> AppDelegate::createBrowserWindow(
    const std::optional<Url>& url, std::shared_ptr<WebEngineView> webView, bool isPrimary,
    bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash) {
    if (!webView) {
        webView = std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault());
        DebugLog::mark("web-view-created");
    }
    BrowserWindowController::Options options{url,     std::move(webView), isPrimary,
                                             isPopup, popupSize,          showSplash};
    auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
    controller->setDelegate(weak_from_this());
    meeting_->prepare(*controller);
    windows_.add(controller);
    updates_->apply(*controller);
    lock_->coverIfLocked(*controller);
    return controller;
}

void AppDelegate::newTab() {
    auto active = windows_.active();
    if (!active) {
        newWindow();
        return;
    }
    browserWindowOpenNewTab(*active, active->currentURL().value_or(AppConfig::adviserOrigin()),
                            nullptr);
}

void AppDelegate::newWindow() {
    auto active = windows_.active();
    const Url url = active ? active->currentURL().value_or(AppConfig::adviserOrigin())
                           : AppConfig::adviserOrigin();
    windows_.showInNewGroup(
        createBrowserWindow(url, nullptr, windows_.empty(), false, std::nullopt, false));
}

void AppDelegate::browserWindowDidClose(BrowserWindowController& window) {
    windows_.remove(window);
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenNewTab(
    BrowserWindowController& source, const std::optional<Url>& url,
    std::shared_ptr<WebEngineView> webView) {
    const auto load = webView ? std::nullopt : url;
    auto controller =
        createBrowserWindow(load, std::move(webView), false, false, std::nullopt, false);
    windows_.showBeside(source, controller);
    return controller;
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenPopup(
    BrowserWindowController&, std::shared_ptr<WebEngineView> webView, PopupSize size) {
    auto controller =
        createBrowserWindow(std::nullopt, std::move(webView), false, true, size, false);
    controller->presentPopup(*application_);
    return controller;
}

void AppDelegate::browserWindowDidReceiveAuthSnapshot(BrowserWindowController& window,
                                                      const WebAuthSnapshot& snapshot) {
    lock_->handleAuthSnapshot(window, snapshot);
    meeting_->handleAuthSnapshot(window, snapshot);
}

void AppDelegate::browserWindowDidSubmitLogin(BrowserWindowController&, const std::string& email,
                                              const std::string& password) {
    lock_->handleLoginSubmission(email, password);
}

void AppDelegate::browserWindowDidRequestUnlock(BrowserWindowController&) {
    lock_->promptBiometricUnlock();
}

void AppDelegate::browserWindowDidRequestSignOutFromLock(BrowserWindowController&) {
    lock_->signOutFromLock();
}

void AppDelegate::browserWindowDidRequestLock(BrowserWindowController&) {
    lock_->lockNow();
}

void AppDelegate::browserWindowDidRequestQuickSignIn(BrowserWindowController& window) {
    lock_->runQuickSignIn(window, false);
}

void AppDelegate::browserWindowDidRequestSettings(BrowserWindowController&) {
    lock_->openSettings();
}

void AppDelegate::browserWindowDidAcceptQuickSignInOffer(BrowserWindowController& window) {
    lock_->acceptQuickSignInOffer(window);
}

void AppDelegate::browserWindowDidDismissQuickSignInOffer(BrowserWindowController&,
                                                          bool permanently) {
    lock_->dismissQuickSignInOffer(permanently);
}

void AppDelegate::browserWindowDidReceiveAuthToken(BrowserWindowController& window) {
    meeting_->handleAuthToken(window);
}

void AppDelegate::browserWindowDidToggleMeetingDrawer(BrowserWindowController& window) {
    meeting_->toggleDrawer(window);
}

}  // namespace quendra
