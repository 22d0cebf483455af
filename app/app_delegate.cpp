/*
 * Runs the desktop application from first activation to quit and connects its windows with
 * locking, quick sign-in, meeting recording and updates. Launch sets up the shared services before
 * it creates the first window, because createBrowserWindow() copies their current state into the
 * new window. After that, events from the desktop, the menu, the recorder or a web page come in as
 * callbacks, change a shared object such as the lock coordinator or the lookup cache, and are then
 * passed on to the open windows through forEachWindow(). Callbacks that may outlive this object
 * hold weak pointers, so the object has to be owned by a shared_ptr for them to have an effect.
 */
#include "app/app_delegate.hpp"

#include <adwaita.h>

#include <algorithm>
#include <filesystem>

#include "app/brand_resources.hpp"
#include "app/desktop_launcher.hpp"
#include "app/download_manager.hpp"
#include "app/main_menu.hpp"
#include "app/password_prompt_dialog.hpp"
#include "app/standard_commands.hpp"
#include "core/app_config.hpp"
#include "core/build_config.hpp"
#include "core/meeting_availability.hpp"
#include "core/meeting_drawer_toggle.hpp"
#include "core/meeting_recording_toggle.hpp"
#include "core/meeting_upload_flow.hpp"
#include "core/web_bridge_script.hpp"
#include "platform/app_bundle.hpp"
#include "platform/bundle_updater.hpp"
#include "platform/debug_log.hpp"
#include "platform/gio_reachability_source.hpp"
#include "platform/json_file_store.hpp"
#include "platform/update_manifest_fetcher.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Long enough for the window to be on screen before the desktop's prompt covers it.
constexpr auto promptDelay = 350ms;

// Drops the web application's stored sign-in and replaces the page with its login page.
constexpr const char* signOutScript =
    "(function() {\n  try { window.localStorage.removeItem('auth-storage'); } catch(_) {}\n  "
    "window.location.replace('/login');\n})();";

// Shown on the lock overlay after a cancelled prompt, with the error flag off, since cancelling is
// the user's own choice.
constexpr const char* unlockCancelledStatus =
    "Unlock cancelled. Click the button above to try again.";

// Fires once, after a delay given in milliseconds that must not be negative, because the count is
// cast to unsigned. The timer isn't tied to the life of any object and can't be called off, so
// callers capture weak pointers and check them when it fires.
void runLater(std::chrono::milliseconds delay, std::function<void()> action) {
    Glib::signal_timeout().connect_once(std::move(action), static_cast<unsigned>(delay.count()));
}

}  // namespace

// Derives the names for authentication from the bundle identifier. An identifier of
// org.example.App gives the polkit action org.example.App.unlock and the PAM service
// org.example.App. Both are looked up by name on the system, so the installed policy and PAM
// configuration have to use the same identifier.
AppDelegate::Services AppDelegate::Services::standard() {
    const std::string appId(AppConfig::bundleIdentifier());
    Services services;
    services.keychainService = AppConfig::keychainService();
    services.authentication.actionId = appId + ".unlock";
    services.authentication.pamService = appId;
    return services;
}

// settings_ keeps working on the store that preferences_ points to, so preferences_ has to be
// constructed first, and members are constructed in the order of their declaration in the class.
// Nothing here touches the display yet; that waits for the startup signal.
AppDelegate::AppDelegate(Services services)
    : application_(Gtk::Application::create(std::string(AppConfig::bundleIdentifier()))),
      preferences_(JsonFileStore::standard()),
      settings_(*preferences_),
      credentialStore_(services.keychainService),
      authenticator_(services.authentication),
      networkMonitor_(std::make_unique<GioReachabilitySource>()) {
    // Where the desktop has no polkit agent, the app asks for the password itself.
    authenticator_.onPasswordNeeded = [this](const std::string& reason, auto answer) {
        // The focused browser window becomes the parent of the prompt, or the first one in the
        // list when none has the focus. With no browser window at all the dialog gets a null
        // parent.
        const auto active = activeBrowserWindow();
        PasswordPromptDialog::present(active ? active->window() : nullptr, reason,
                                      std::move(answer));
    };
    // Startup runs once in the primary instance, after GTK is initialised and before the first
    // activation. The fonts and the style sheet are therefore in place before a window is built.
    application_->signal_startup().connect([] {
        adw_init();
        BrandResources::registerBundledFonts();
        BrandResources::installStyleSheet();
    });
}

// The pending focus timer calls back through a plain `this`, so it has to be cut off before the
// members go.
AppDelegate::~AppDelegate() {
    activityCheck_.disconnect();
}

// Creates the coordinator on first use and then returns that same object. Lock state, the last
// sign-in snapshot and quick sign-in progress are all asked of it, so callers go through this
// accessor and don't touch the pointer, which is null until the first call.
SessionLockCoordinator& AppDelegate::lockCoordinator() {
    if (!lockCoordinator_)
        lockCoordinator_ = std::make_unique<SessionLockCoordinator>(settings_, credentialStore_);
    return *lockCoordinator_;
}

// Returns the exit status once the main loop ends, which quit() brings about. The object must
// already be held by a shared_ptr here: without one, weak_from_this() yields an empty pointer and
// the delayed prompts and update callbacks set up during launch would silently do nothing.
int AppDelegate::run(int argc, char* argv[]) {
    // Has to come before the first window is added, since only windows added after this call are
    // watched for focus.
    watchWindowActivity();
    if (AutomationProbe::requested()) {
        automationProbe_ =
            AutomationProbe::install(*application_, [this] { return windowControllers_; });
    }
    // A second launch reaches the running instance as another activation.
    application_->signal_activate().connect([this] {
        // The first activation launches and later ones count as a reopen. The flag is set before
        // launching, so an activation that arrives while launch is still at work isn't taken for a
        // second launch.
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

// The order matters. Meetings and updates are set up before the window is created, because
// createBrowserWindow() prepares the meeting workspace only if meetingCommands_ exists and shows a
// mandatory update only if one is already known.
void AppDelegate::launch(const Url& startURL) {
    setupMainMenu();
    setupSessionEvents();
    setupNetworkMonitor();
    setupMeetingCoordinator();
    setupUpdateManager();
    // Asked before the window exists, so that a session starting out locked makes
    // createBrowserWindow() cover the page from the beginning instead of showing it for a moment.
    const LockResponse launchLock = LockLifecycle::appDidLaunch(lockCoordinator());
    showInNewGroup(createBrowserWindow(startURL, nullptr, true, false, std::nullopt, true));
    if (!launchLock.applyLock) return;
    applyLockStateToAllWindows(false);
    // The prompt follows once the locked window is on screen.
    runLater(promptDelay, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) self->promptBiometricUnlock();
    });
}

// Applies the cover before prompting, so the dialog comes up over windows that are already locked.
// A response with neither flag set changes nothing.
void AppDelegate::carryOut(const LockResponse& response) {
    if (response.applyLock) applyLockStateToAllWindows(response.animated);
    if (response.promptUnlock) promptBiometricUnlock();
}

void AppDelegate::setupSessionEvents() {
    sessionEvents_.onSleepOrLock = [this] { handleSystemSleepOrLock(); };
    sessionEvents_.onWake = [this] { handleSystemWake(); };
    sessionEvents_.start();
}

void AppDelegate::handleSystemSleepOrLock() {
    carryOut(LockLifecycle::systemWillSleepOrLock(lockCoordinator()));
}

// The focus state goes along because a wake can happen while another application is in front. The
// recorder hears of the wake separately, whether or not the session is locked, provided the
// meeting commands have been set up.
void AppDelegate::handleSystemWake() {
    carryOut(LockLifecycle::systemDidWake(lockCoordinator(), isActive_));
    if (meetingCommands_) meetingCommands_->coordinator().systemDidWake();
}

// The app is active while one of its windows has the focus. Focus passing from one of its
// windows to another leaves none active for a moment, so the state is read once focus
// has settled.
void AppDelegate::watchWindowActivity() {
    application_->signal_window_added().connect([this](Gtk::Window* window) {
        window->property_is_active().signal_changed().connect([this] {
            // Each change of focus restarts the 150 ms wait, so only the last one counts. When
            // focus goes from window A to window B, A's change starts the timer and B's change
            // replaces it. At the end B is active, the state is the same as before, and neither
            // activation handler runs.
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

// Looks at the application's whole window list and not just the browser windows, so working in the
// settings window still counts as being active.
void AppDelegate::updateActivity() {
    const auto windows = application_->get_windows();
    const bool active =
        std::any_of(windows.begin(), windows.end(), [](Gtk::Window* w) { return w->is_active(); });
    // Reports changes only. Without this check each settled focus change would repeat the manifest
    // check and the lock decision.
    if (active == isActive_) return;
    isActive_ = active;
    active ? applicationDidBecomeActive() : applicationDidResignActive();
}

// Coming back to the application is the moment to look for a mandatory update and to decide
// whether the time away calls for a lock. Both get the current time from here.
void AppDelegate::applicationDidBecomeActive() {
    if (updateManager_)
        updateManager_->checkMandatoryManifest(false, std::chrono::system_clock::now());
    carryOut(
        LockLifecycle::appDidBecomeActive(lockCoordinator(), std::chrono::system_clock::now()));
}

// Only passes on the time of leaving. No cover is drawn and no prompt is shown at this point; the
// response to being away is carried out in applicationDidBecomeActive().
void AppDelegate::applicationDidResignActive() {
    LockLifecycle::appDidResignActive(lockCoordinator(), std::chrono::system_clock::now());
}

// Creates the recorder and connects it to the windows. Errors, toasts and exported files go to the
// active window alone, while state, transcript, notices and sound levels go to the whole set of
// windows, so that each drawer shows the same meeting.
void AppDelegate::setupMeetingCoordinator() {
    meetingCommands_ = std::make_unique<MeetingCommands>(*application_);
    MeetingCommands& meeting = *meetingCommands_;
    // The commands belong to this controller and go with it, so their hooks never outlive it.
    meeting.hasActiveWindow = [this] { return activeBrowserWindow() != nullptr; };
    meeting.isAdviserSignedIn = [this] { return isAdviserSignedIn(); };
    meeting.showInfo = [this](const std::string& message) {
        showInActiveToast(DownloadNotice::info(message));
    };
    meeting.openMeetingDrawer = [this] {
        withActiveWindow([this](BrowserWindowController& window) { openMeetingDrawer(window); });
    };
    meeting.onShowMeeting = [this] {
        withActiveWindow([this](BrowserWindowController& window) {
            window.present();
            openMeetingDrawer(window);
        });
    };
    MeetingRecorderCoordinator& recorder = meeting.coordinator();
    recorder.onError = [this](const std::string& message) {
        withActiveWindow([&message](BrowserWindowController& window) {
            // The second argument says whether the notice offers the settings. It is worked out
            // from the text: find() gives npos, and so false, unless the message contains exactly
            // "Screen & System Audio". Rewording that message where it is produced would change
            // the outcome here.
            window.meetingDrawer().showNotice(
                message, message.find("Screen & System Audio") != std::string::npos);
            window.downloadToast().present(DownloadNotice::failed(message));
        });
    };
    recorder.onToast = [this](const std::string& message) {
        showInActiveToast(DownloadNotice::info(message));
    };
    recorder.onStateChanged = [this] { meetingRecorderStateDidChange(); };
    recorder.onTranscriptChanged = [this] { meetingTranscriptDidChange(); };
    recorder.onNotice = [this](const std::string& message, bool showsSettings) {
        // The notice is kept as well as shown, because seedMeetingDrawer() hands it to windows
        // opened later. An empty message means there is no notice and clears the stored one.
        meetingNotice_ = message.empty() ? std::nullopt : std::optional<std::string>(message);
        meetingNoticeShowsSettings_ = showsSettings;
        forEachWindow([&](BrowserWindowController& window) {
            window.meetingDrawer().showNotice(meetingNotice_, showsSettings);
        });
    };
    recorder.onAudioLevelChanged = [this](MeetingSpeaker speaker, float level) {
        forEachWindow([&](BrowserWindowController& window) {
            // Closed drawers are passed over, since level updates concern only meters that can be
            // seen.
            if (!window.isMeetingDrawerOpen()) return;
            MeetingDrawerView& drawer = window.meetingDrawer();
            (speaker == MeetingSpeaker::adviser ? drawer.adviserMeter() : drawer.clientMeter())
                .setLevel(std::clamp(level, 0.0f, 1.0f));
        });
    };
    recorder.onFileExported = [this](const std::filesystem::path& file) {
        withActiveWindow(
            [&file](BrowserWindowController& window) { window.downloadToast().show(file); });
    };
    // Once the callbacks are in place, so that the notice saying so reaches the Adviser.
    recorder.recoverUnfinishedMeeting();
}

void AppDelegate::showInActiveToast(const DownloadNotice& notice) {
    withActiveWindow(
        [&notice](BrowserWindowController& window) { window.downloadToast().present(notice); });
}

// Handles an activation after the first. With no windows left, which is possible because the
// application stays running, it opens a new primary one. With windows of which none is visible it
// presents the first. If one is visible the list is left alone. The lock rules are applied in each
// of these cases.
void AppDelegate::applicationShouldHandleReopen() {
    const bool anyVisible =
        std::any_of(windowControllers_.begin(), windowControllers_.end(),
                    [](const auto& c) { return c->window() && c->window()->is_visible(); });
    if (!anyVisible && windowControllers_.empty()) {
        showInNewGroup(createBrowserWindow(AppConfig::adviserOrigin(), nullptr, true, false,
                                           std::nullopt, false));
    } else if (!anyVisible) {
        windowControllers_.front()->present();
    }
    carryOut(LockLifecycle::appReopened(lockCoordinator(), std::chrono::system_clock::now()));
}

// Builds a controller and brings it up to date with the current meeting, update and lock state,
// but doesn't put it on screen. The caller does that, with showInNewGroup(), attachToGroup() or
// presentPopup(). Passing no web view creates one with the default configuration.
std::shared_ptr<BrowserWindowController> AppDelegate::createBrowserWindow(
    const std::optional<Url>& url, std::shared_ptr<WebEngineView> webView, bool isPrimary,
    bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash) {
    if (!webView) webView = std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault());
    BrowserWindowController::Options options{url,     std::move(webView), isPrimary,
                                             isPopup, popupSize,          showSplash};
    auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
    // The delegate has to be set before the window is used, and it is weak, so a window doesn't
    // keep the application object alive.
    controller->setDelegate(weak_from_this());
    if (meetingCommands_) prepareMeetingWorkspace(*controller);
    // From here on the window is reached by forEachWindow() and gets later changes of state. New
    // windows go to the end, which keeps the list in opening order and the oldest open window at
    // the front.
    windowControllers_.push_back(controller);
    if (activeMandatoryUpdate_) applyMandatoryUpdate(activeMandatoryUpdate_, *controller);
    // A window opened while locked is born covered.
    if (lockCoordinator().isLocked()) {
        controller->setLocked(true, authenticator_.availableBiometry(),
                              settings_.lastKnownUserName(), settings_.lastKnownUserEmail(), false);
    }
    return controller;
}

// Returns the browser window with the focus, or else the oldest open one, or null if there are
// none. The result may therefore be a window without focus, for instance while the settings window
// is in use. Callers that need the focused one have to check isKey() or compare windows, as
// closeKeyWindow() and editInFocusedWindow() do.
std::shared_ptr<BrowserWindowController> AppDelegate::activeBrowserWindow() const {
    for (const auto& controller : windowControllers_) {
        if (controller->isKey()) return controller;
    }
    return windowControllers_.empty() ? nullptr : windowControllers_.front();
}

// Gives the controller a tabbed window of its own. The page is attached before the group is
// presented, so the window never appears empty, and tabGroups_ then owns the group until
// forgetEmptyGroups() drops it.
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
        // The application object may be gone by the time the idle handler runs, hence the weak
        // pointer. The page count is read at that point too, so a group that has gained a page in
        // the meantime is kept.
        if (auto self = weakSelf.lock()) {
            std::erase_if(self->tabGroups_,
                          [](const auto& group) { return group->pageCount() == 0; });
        }
    });
}

// Removes this object's shared ownership of the window. The reference may be dangling afterwards
// if no one else holds the controller, so a caller must not rely on it without an owner of its
// own.
void AppDelegate::browserWindowDidClose(BrowserWindowController& window) {
    std::erase_if(windowControllers_,
                  [&](const auto& controller) { return controller.get() == &window; });
}

// Opens a tab beside the source, in the same group. Popups are not attached to a group when they
// open, so a source without one gets a new window for the tab instead.
std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenNewTab(
    BrowserWindowController& source, const std::optional<Url>& url,
    std::shared_ptr<WebEngineView> webView) {
    // A web view passed in is used as it is and the address is dropped, so the controller isn't
    // told to load a page on top of what the view already holds. The address counts only when a
    // fresh view has to be created.
    const auto load = webView ? std::nullopt : url;
    auto controller =
        createBrowserWindow(load, std::move(webView), false, false, std::nullopt, false);
    if (TabGroupWindow* group = source.tabGroup()) {
        controller->attachToGroup(*group, &source, true);
        group->present();
    } else {
        showInNewGroup(controller);
    }
    return controller;
}

// A popup stands in a window of its own, outside the tab groups, but is registered like the rest
// and so is locked and updated with them.
std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenPopup(
    BrowserWindowController&, std::shared_ptr<WebEngineView> webView, PopupSize size) {
    auto controller =
        createBrowserWindow(std::nullopt, std::move(webView), false, true, size, false);
    controller->presentPopup(*application_);
    return controller;
}

// Connects the update manager with the recorder, the windows and, for a bundle, the updater. The
// callbacks are weak because the manager is shared, so something else may keep it alive longer
// than this object.
void AppDelegate::setupUpdateManager() {
    updateManager_ = std::make_shared<UpdateManager>(std::make_shared<UpdateManifestFetcher>());
    updateManager_->isMeetingRecordingActive = [weakSelf = weak_from_this()] {
        auto self = weakSelf.lock();
        // With the application object gone this answers false, so nothing is held back for a
        // recording that can no longer exist.
        return self && self->isMeetingRecordingActive();
    };
    updateManager_->onMandatoryUpdateChanged =
        [weakSelf = weak_from_this()](const std::optional<DesktopUpdateManifest>& manifest) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Stored so that windows opened later get it from createBrowserWindow(). The value may
            // be empty, and an empty manifest is passed on to the open windows in the same way.
            self->activeMandatoryUpdate_ = manifest;
            for (const auto& window : self->windowControllers_) {
                self->applyMandatoryUpdate(manifest, *window);
            }
        };
    updateManager_->onOpenURL = [](const Url& url) { DesktopLauncher::openURI(url.text()); };
    // Only a bundle of this app updates itself, and only with a key to check releases by.
    const auto bundle = AppBundle::running();
    // Both conditions have to hold. Otherwise no updater controller is set, and requestUpdateNow()
    // goes to the update manager without bringing a window forward first.
    if (bundle && !build_config::updatePublicKey.empty()) {
        auto updater =
            BundleUpdater::create({.bundle = *bundle,
                                   .appcastURL = AppConfig::updateAppcastURL(),
                                   .publicKey = std::string(build_config::updatePublicKey)},
                                  updateManager_);
        updater->onRelaunch = [weakSelf = weak_from_this()](const std::filesystem::path& launcher) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Recorded before quitting, because quit() ends the main loop and run() returns soon
            // after. The launcher to start again has to be known by then.
            self->relaunchTarget_ = launcher;
            self->application_->quit();
        };
        // Started only after onRelaunch is connected, so a relaunch can't be asked for while
        // nobody is listening.
        updater->start();
        updateManager_->setUpdaterController(std::move(updater));
    }
    Glib::signal_timeout().connect_once(
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) {
                // No null check is needed: updateManager_ is assigned at the top of this method,
                // before the timer is started. The flag is true here and in checkForUpdates(),
                // whereas regaining the focus passes false.
                self->updateManager_->checkMandatoryManifest(true,
                                                             std::chrono::system_clock::now());
            }
        },
        static_cast<unsigned>(UpdateManager::firstCheckDelay.count()));
}

// Hands the window the manifest together with its two actions, updating now and downloading by
// hand. The manual action keeps its own copy of the manifest, so it opens the download for the
// update this window is showing even if the stored one has changed since.
void AppDelegate::applyMandatoryUpdate(const std::optional<DesktopUpdateManifest>& manifest,
                                       BrowserWindowController& window) {
    std::weak_ptr<UpdateManager> manager = updateManager_;
    window.setMandatoryUpdate(
        manifest,
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) self->requestUpdateNow();
        },
        [manager, manifest] {
            if (auto strong = manager.lock()) strong->openManualDownload(manifest);
        });
}

// Relies on updateManager_ being set. Launch creates it before returning to the main loop, and
// menu commands can't arrive earlier than that.
void AppDelegate::requestUpdateNow() {
    if (updateManager_->updaterController()) {
        if (auto window = activeBrowserWindow()) window->present();
    }
    updateManager_->requestUpdateNow();
}

void AppDelegate::checkForUpdates() {
    requestUpdateNow();
    updateManager_->checkMandatoryManifest(true, std::chrono::system_clock::now());
}

// Can be asked at any time: without meeting commands the answer is false and the coordinator isn't
// touched.
bool AppDelegate::isMeetingRecordingActive() const {
    return meetingCommands_ && meetingCommands_->coordinator().session().state().isActive();
}

// Brings the toolbar and the drawers in line with the recorder. Availability comes first because
// it may close a drawer, and the rest of the meeting display is then refreshed with that settled.
void AppDelegate::meetingRecorderStateDidChange() {
    updateMeetingAvailability();
    MeetingRecorderCoordinator& recorder = meetingCoordinator();
    forEachWindow([&](BrowserWindowController& window) { window.updateMeetingUI(recorder); });
    // A mandatory update or a relaunch held back during the recording goes ahead now.
    if (updateManager_ && !isMeetingRecordingActive())
        updateManager_->notifyMeetingRecordingEnded();
}

// Sends both the finished cues and the partial text of each speaker, so a drawer is redrawn from
// the full session and doesn't depend on having seen earlier changes.
void AppDelegate::meetingTranscriptDidChange() {
    MeetingRecorderCoordinator& recorder = meetingCoordinator();
    const MeetingSessionController& session = recorder.session();
    forEachWindow([&](BrowserWindowController& window) {
        window.meetingDrawer().renderTranscript(session.cues(), session.partialTextBySpeaker());
        window.updateMeetingUI(recorder);
    });
}

// Windows show the offline screen themselves when a load fails; the network coming back
// retries exactly those.
void AppDelegate::setupNetworkMonitor() {
    networkMonitor_.onStatusChange = [weakSelf = weak_from_this()](bool online) {
        auto self = weakSelf.lock();
        // Going offline needs no action here, so only the change to online continues.
        if (!self || !online) return;
        for (const auto& window : self->windowControllers_) {
            if (window->isShowingOfflineView()) window->retryLoad();
        }
    };
    networkMonitor_.start();
}

// Registers the actions and then installs the menu. GTK exposes them under the "app." prefix, so
// "reload" is called as "app.reload". Menu items and shortcuts find an action by its exact name,
// including the case, so a renamed action has to be renamed there too.
void AppDelegate::setupMainMenu() {
    addCommand("about", [this] { showAbout(); });
    addCommand("check-for-updates", [this] { checkForUpdates(); });
    addCommand("hide", [this] { hideApplication(); });
    addCommand("quit", [this] { application_->quit(); });
    addCommand("new-tab", [this] { newTab(); });
    addCommand("new-window", [this] { newWindow(); });
    addCommand("close-tab", [this] { closeKeyWindow(); });
    addCommand("print", [this] { printPage(); });
    addCommand("open-downloads-folder", [this] { openDownloadsFolder(); });
    const std::pair<const char*, EditingCommand> editing[] = {
        {"undo", EditingCommand::undo},
        {"redo", EditingCommand::redo},
        {"cut", EditingCommand::cut},
        {"copy", EditingCommand::copy},
        {"paste", EditingCommand::paste},
        {"paste-as-plain-text", EditingCommand::pasteAsPlainText},
        {"select-all", EditingCommand::selectAll}};
    for (const auto& [name, command] : editing) {
        // The command is copied into the closure under its own name. The array lives only until
        // this method returns, so a reference into it would be dangling when the menu item is
        // chosen.
        addCommand(name, [this, command = command] { editInFocusedWindow(command); });
    }
    addCommand("find", [this] { findOnPage(); });
    addCommand("reload", [this] { reloadPage(); });
    addCommand("hard-reload", [this] { hardReloadPage(); });
    addCommand("go-back", [this] { goBack(); });
    addCommand("go-forward", [this] { goForward(); });
    addCommand("actual-size", [this] { resetZoom(); });
    addCommand("zoom-in", [this] { zoomIn(); });
    addCommand("zoom-out", [this] { zoomOut(); });
    addCommand("toggle-toolbar", [this] { toggleToolbar(); });
    addCommand("toggle-full-screen",
               [this] { withFocusedWindow(StandardCommands::toggleFullScreen); });
    addCommand("minimize",
               [this] { withFocusedWindow([](Gtk::Window& window) { window.minimize(); }); });
    addCommand("zoom-window", [this] { withFocusedWindow(StandardCommands::toggleMaximized); });
    addCommand("show-previous-tab", [this] {
        withActiveWindow([](BrowserWindowController& window) {
            // A popup has no group, and there the command does nothing.
            if (window.tabGroup()) window.tabGroup()->selectPreviousPage();
        });
    });
    addCommand("show-next-tab", [this] {
        withActiveWindow([](BrowserWindowController& window) {
            if (window.tabGroup()) window.tabGroup()->selectNextPage();
        });
    });
    addCommand("merge-all-windows", [this] { mergeAllWindows(); });
    addCommand("bring-all-to-front", [this] { bringAllToFront(); });
    addCommand("copy-link", [this] { copyCurrentLink(); });
    addCommand("open-in-browser", [this] { openInBrowser(); });
    addCommand("clear-website-cache", [this] { clearWebsiteCache(); });
    addCommand("lockNow", [this] { lockNow(); });
    addCommand("toggleMeetingDrawer", [this] {
        withActiveWindow([this](BrowserWindowController& window) {
            browserWindowDidToggleMeetingDrawer(window);
        });
    });
    addCommand("openSettings", [this] { openSettings(); });
    MainMenu::install(*application_);
}

void AppDelegate::addCommand(const char* name, std::function<void()> command) {
    application_->add_action(name, std::move(command));
}

// The local shared pointer keeps the window alive until the command returns, even if the command
// closes it and the window list lets go. With no browser window the command is skipped.
void AppDelegate::withActiveWindow(const std::function<void(BrowserWindowController&)>& command) {
    if (auto window = activeBrowserWindow()) command(*window);
}

// Works on whatever window the application has in front, settings included, unlike
// withActiveWindow(), which picks only from the browser windows. It is meant for commands that
// suit any kind of window, such as minimizing.
void AppDelegate::withFocusedWindow(const std::function<void(Gtk::Window&)>& command) {
    if (Gtk::Window* window = application_->get_active_window()) command(*window);
}

// The dialog is built once and then hidden on closing instead of destroyed, which is what allows
// the owning pointer to be kept and the dialog presented again.
void AppDelegate::showAbout() {
    const std::string appName(AppConfig::appName);
    if (!aboutDialog_) {
        aboutDialog_ = std::make_unique<Gtk::AboutDialog>();
        aboutDialog_->set_program_name(appName);
        aboutDialog_->set_version(AppConfig::version() + " (" + AppConfig::buildNumber() + ")");
        aboutDialog_->set_comments("Native Linux app for " + appName + " Advisers.\nConnected to " +
                                   std::string(AppConfig::adviserHost()));
        aboutDialog_->set_logo(BrandResources::logoImage(BrandResources::isDarkAppearance()));
        aboutDialog_->set_hide_on_close(true);
    }
    // When the dialog is already in front it may itself be the active window, and a window can't
    // be its own parent.
    if (Gtk::Window* parent = application_->get_active_window();
        parent && parent != aboutDialog_.get()) {
        aboutDialog_->set_transient_for(*parent);
    }
    aboutDialog_->present();
}

// The new tab starts on the page the active window is showing, or on the application's start page
// if that window has no address. Without a browser window the command opens one instead.
void AppDelegate::newTab() {
    auto active = activeBrowserWindow();
    if (!active) {
        newWindow();
        return;
    }
    browserWindowOpenNewTab(*active, active->currentURL().value_or(AppConfig::adviserOrigin()),
                            nullptr);
}

void AppDelegate::newWindow() {
    auto active = activeBrowserWindow();
    const Url url = active ? active->currentURL().value_or(AppConfig::adviserOrigin())
                           : AppConfig::adviserOrigin();
    // Only a window opened while no other exists is marked as primary. The list is examined before
    // the new controller is added to it, so the first one does find it empty.
    showInNewGroup(
        createBrowserWindow(url, nullptr, windowControllers_.empty(), false, std::nullopt, false));
}

void AppDelegate::reloadPage() {
    withActiveWindow([](BrowserWindowController& window) { window.reloadPage(false); });
}

void AppDelegate::hardReloadPage() {
    withActiveWindow([](BrowserWindowController& window) { window.reloadPage(true); });
}

void AppDelegate::goBack() {
    withActiveWindow([](BrowserWindowController& window) { window.goBack(); });
}

void AppDelegate::goForward() {
    withActiveWindow([](BrowserWindowController& window) { window.goForward(); });
}

void AppDelegate::zoomIn() {
    withActiveWindow([](BrowserWindowController& window) { window.zoomIn(); });
}

void AppDelegate::zoomOut() {
    withActiveWindow([](BrowserWindowController& window) { window.zoomOut(); });
}

void AppDelegate::resetZoom() {
    withActiveWindow([](BrowserWindowController& window) { window.resetZoom(); });
}

// Writes the setting first and then applies it, so windows opened later agree with the open ones.
// The settings window is refreshed too if it has been created, as its switch would otherwise show
// the old value.
void AppDelegate::toggleToolbar() {
    const bool shown = !settings_.showToolbar();
    settings_.setShowToolbar(shown);
    for (const auto& window : windowControllers_) window->setToolbarVisible(shown);
    if (settingsController_) settingsController_->refreshValues();
}

void AppDelegate::findOnPage() {
    withActiveWindow([](BrowserWindowController& window) { window.showFindBar(); });
}

void AppDelegate::printPage() {
    withActiveWindow([](BrowserWindowController& window) { window.printCurrentPage(); });
}

void AppDelegate::copyCurrentLink() {
    withActiveWindow([](BrowserWindowController& window) { window.copyCurrentURL(); });
}

void AppDelegate::openInBrowser() {
    withActiveWindow([](BrowserWindowController& window) { window.openCurrentURLInBrowser(); });
}

void AppDelegate::openDownloadsFolder() {
    const auto folder = DownloadManager::userDownloadsDirectory();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    DesktopLauncher::openURI(Gio::File::create_for_path(folder.string())->get_uri());
}

// Clearing finishes later. The window reloaded and told about it is the one active at that time,
// which need not be the one where the command was given. Other windows aren't reloaded.
void AppDelegate::clearWebsiteCache() {
    WebEngineView::clearWebsiteCaches(
        WebViewConfiguration::makeDefault(), [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) {
                self->withActiveWindow([](BrowserWindowController& window) {
                    window.reloadPage(true);
                    window.downloadToast().present(DownloadNotice::info("Website cache cleared"));
                });
            }
        });
}

void AppDelegate::editInFocusedWindow(EditingCommand command) {
    Gtk::Window* window = application_->get_active_window();
    if (!window) return;
    auto active = activeBrowserWindow();
    // The page is passed only if its window really has the focus. activeBrowserWindow() can fall
    // back to another window, and without this comparison a paste meant for a settings field could
    // go to a web page in the background.
    WebEngineView* page = active && active->window() == window ? &active->webView() : nullptr;
    StandardCommands::edit(*window, page, command);
}

// The check on isKey() keeps the fallback of activeBrowserWindow() from closing a tab while, say,
// the settings window is in front. In that case the window in front is closed.
void AppDelegate::closeKeyWindow() {
    auto active = activeBrowserWindow();
    if (active && active->isKey()) {
        active->close();
    } else if (Gtk::Window* window = application_->get_active_window()) {
        window->close();
    }
}

void AppDelegate::hideApplication() {
    for (Gtk::Window* window : application_->get_windows()) window->minimize();
}

// Every tab joins the active window's group, in the order the windows were opened.
void AppDelegate::mergeAllWindows() {
    auto active = activeBrowserWindow();
    TabGroupWindow* target = active ? active->tabGroup() : nullptr;
    // With a popup active, or no window at all, there is no group to gather the tabs in and
    // nothing is moved.
    if (!target) return;
    for (const auto& window : windowControllers_) window->moveToGroup(*target);
    forgetEmptyGroups();
}

void AppDelegate::bringAllToFront() {
    for (Gtk::Window* window : application_->get_windows()) {
        // Presenting a hidden window would show it again, so a window that was closed by hiding
        // stays hidden.
        if (window->get_visible()) window->present();
    }
}

// The copied list shares ownership as well, so a window closed by an earlier action stays valid
// until its turn. A window opened meanwhile is not visited and relies on createBrowserWindow() for
// its state.
void AppDelegate::forEachWindow(const std::function<void(BrowserWindowController&)>& action) const {
    // A copy: an action may open or close windows.
    const auto windows = windowControllers_;
    for (const auto& window : windows) action(*window);
}

// Draws the coordinator's current state and doesn't change it, so the coordinator has to be locked
// or unlocked before this is called. The values are read once, which gives the windows the same
// name, email and biometry.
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
    // Unlocking and quick sign-in share this flag, so at most one prompt is open at a time. A
    // request made during another prompt is dropped, not queued.
    if (!lockCoordinator().isLocked() || isPromptingBiometrics_) return;
    // Set before authenticate() so that an immediate answer still finds it set and can clear it.
    // Each way out of the prompt has to clear it again, or no further prompt could be opened.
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

// Ends the prompt whatever its result: the flag and the busy display are cleared first, so the
// user can try again after cancelling or failing. Only the authenticated case unlocks the session.
void AppDelegate::finishUnlockPrompt(const BiometricAuthOutcome& outcome) {
    isPromptingBiometrics_ = false;
    forEachWindow([](BrowserWindowController& window) { window.lockOverlay().setBusy(false); });
    switch (outcome.kind) {
        case BiometricAuthOutcome::Kind::authenticated:
            // Comes before the redraw, which reads isLocked() and would otherwise cover the
            // windows again.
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

// As with unlocking, the state changes first and the windows follow. No prompt is opened; the user
// asks for one from the lock overlay.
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

// Takes in the sign-in state a page reports. The coordinator is given the snapshot first, because
// the steps after it ask the coordinator whether someone is signed in and whether the quick
// sign-in button should show.
void AppDelegate::browserWindowDidReceiveAuthSnapshot(BrowserWindowController& window,
                                                      const WebAuthSnapshot& snapshot) {
    SessionLockCoordinator& coordinator = lockCoordinator();
    // Read before the snapshot is handled, since handling it can end the lock. The windows are
    // uncovered only on that change from locked to unlocked.
    const bool wasLocked = coordinator.isLocked();
    const QuickSignInOffer offer = coordinator.handleWebAuthSnapshot(snapshot);
    if (wasLocked && !coordinator.isLocked()) applyLockStateToAllWindows(true);
    updateQuickSignInButtons();
    if (meetingCommands_) {
        updateMeetingAvailability();
        updateMeetingLookups(window, snapshot);
    }
    // The offer appears only in the window whose page sent the snapshot, not in the others.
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
        // Two snapshots 100 ms apart can each start a timer, due at 350 and 450 ms. If the first
        // opens a prompt, the second ends here or at the prompt flag in runQuickSignIn(), so the
        // user is asked once.
        if (!self || !window || !self->lockCoordinator().shouldAutoPromptQuickSignIn()) return;
        self->runQuickSignIn(*window, true);
    });
}

// Hands the typed login straight to the lock coordinator. This class keeps no copy of the
// password.
void AppDelegate::browserWindowDidSubmitLogin(BrowserWindowController&, const std::string& email,
                                              const std::string& password) {
    lockCoordinator().captureTransientLoginSubmission(email, password);
}

// Has to be called after anything that can change the saved login or the sign-in state: a
// snapshot, an accepted offer or a change made in the settings.
void AppDelegate::updateQuickSignInButtons() {
    const bool show = lockCoordinator().shouldShowQuickSignInButton();
    const BiometryKind biometry = authenticator_.availableBiometry();
    forEachWindow(
        [&](BrowserWindowController& window) { window.setQuickSignInButton(show, biometry); });
}

void AppDelegate::browserWindowDidRequestQuickSignIn(BrowserWindowController& window) {
    runQuickSignIn(window, false);
}

// Asks for confirmation before filling in the saved login. The email is looked up first, both to
// name the account in the prompt and to avoid asking a user who has nothing saved. The password is
// not read until the prompt has succeeded.
void AppDelegate::runQuickSignIn(BrowserWindowController& window, bool isAutomatic) {
    if (isPromptingBiometrics_) return;
    const auto savedEmail = credentialStore_.savedEmail();
    if (!savedEmail) {
        window.downloadToast().present(DownloadNotice::failed(
            "No saved login found in Apple Keychain. Set one up in Settings."));
        return;
    }
    // Only an automatic attempt is recorded, and only once a saved login is known to exist.
    // Pressing the button doesn't count as one.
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

// Continues after the prompt. Cancelling ends it silently and isn't recorded as a failure, whereas
// a failed prompt is both recorded and reported.
void AppDelegate::finishQuickSignIn(BrowserWindowController& window,
                                    const BiometricAuthOutcome& outcome) {
    SessionLockCoordinator& coordinator = lockCoordinator();
    if (outcome.kind == BiometricAuthOutcome::Kind::cancelled) return;
    if (outcome.kind == BiometricAuthOutcome::Kind::failed) {
        coordinator.markAutoFillFailed();
        window.downloadToast().present(DownloadNotice::failed(outcome.message));
        return;
    }
    // Can give three results: an error from the store, an empty value when nothing is stored, or
    // the login. The empty case is possible although an email was found earlier, because the entry
    // may be removed while the prompt is open.
    const CredentialLoadResult loaded = credentialStore_.load();
    if (const auto* error = std::get_if<KeychainStoreError>(&loaded)) {
        coordinator.markAutoFillFailed();
        window.downloadToast().present(DownloadNotice::failed(error->text()));
        return;
    }
    const auto& login = std::get<std::optional<StoredCredentials>>(loaded);
    if (!login) {
        window.downloadToast().present(
            DownloadNotice::failed("Saved login was not found in Apple Keychain."));
        return;
    }
    window.executeQuickSignInFill(
        login->email, login->password,
        [weakSelf = weak_from_this(), weakWindow = window.weak_from_this()](bool filled) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            // Success needs no further step. A failed fill is recorded with the coordinator even
            // if the window has closed by then, and only the toast needs the window.
            if (filled || !self) return;
            self->lockCoordinator().markAutoFillFailed();
            if (window) {
                window->downloadToast().present(DownloadNotice::failed(
                    "Couldn't find the sign-in fields. Please enter your details manually."));
            }
        });
}

void AppDelegate::browserWindowDidAcceptQuickSignInOffer(BrowserWindowController& window) {
    // A returned error means the login was not saved. The offer then ends with a toast, and the
    // buttons and the settings window keep what they show.
    if (const auto error = lockCoordinator().acceptPendingOffer()) {
        window.downloadToast().present(DownloadNotice::failed(error->text()));
        return;
    }
    updateQuickSignInButtons();
    if (meetingCommands_) updateMeetingAvailability();
    if (settingsController_) settingsController_->refreshValues();
    window.downloadToast().present(DownloadNotice::info(
        std::string(biometry_kind::displayName(authenticator_.availableBiometry())) +
        " Quick Sign-In enabled"));
}

void AppDelegate::browserWindowDidDismissQuickSignInOffer(BrowserWindowController&,
                                                          bool permanently) {
    lockCoordinator().dismissPendingOffer(permanently);
}

// The window is created on first use and reused afterwards, so its callbacks are connected once.
// They can use a plain `this` because this object owns the controller.
void AppDelegate::openSettings() {
    if (!settingsController_) {
        settingsController_ =
            std::make_unique<SettingsWindowController>(settings_, credentialStore_, authenticator_);
        // Adding it to the application makes focus in settings count as activity, so moving there
        // from a browser window isn't treated as leaving the application. It also lets
        // get_active_window() find it for the editing and closing commands.
        application_->add_window(settingsController_->window());
        settingsController_->onToolbarVisibilityChanged = [this](bool visible) {
            forEachWindow(
                [visible](BrowserWindowController& window) { window.setToolbarVisible(visible); });
        };
        settingsController_->onCredentialsChanged = [this] { updateQuickSignInButtons(); };
        settingsController_->onClearCacheRequested = [this] { clearWebsiteCache(); };
        settingsController_->onLockNowRequested = [this] { lockNow(); };
        settingsController_->onOpenDownloadsFolderRequested = [this] { openDownloadsFolder(); };
    }
    settingsController_->show();
}

// Must not be called before setupMeetingCoordinator(), as the pointer is not checked. Code that
// can run earlier tests meetingCommands_ first.
MeetingRecorderCoordinator& AppDelegate::meetingCoordinator() {
    return meetingCommands_->coordinator();
}

bool AppDelegate::isAdviserSignedIn() {
    return lockCoordinator().lastSnapshot().isAuthenticated();
}

// Fetches the client and template lists through one window's page and shares the answers with the
// rest. beginRefresh() decides for each list whether it is to be fetched, so one may be requested
// without the other.
void AppDelegate::refreshMeetingLookups(BrowserWindowController& window) {
    const MeetingLookupCache::Refresh refresh = meetingLookups_.beginRefresh();
    DebugLog::note("meeting-lookups",
                   std::string("fetch clients=") + (refresh.clientGroups ? "yes" : "no") +
                       " templates=" + (refresh.fileNoteTemplates ? "yes" : "no"));
    if (refresh.clientGroups) {
        // Shown as loading everywhere, although a single window does the fetching, because the
        // answer will fill the drawers of the other windows too.
        forEachWindow([](BrowserWindowController& each) {
            each.meetingDrawer().clientSelect().setLoading(true);
        });
        window.fetchClientGroups([weakSelf = weak_from_this()](auto groups) {
            if (auto self = weakSelf.lock()) self->didFetchClientGroups(std::move(groups));
        });
    }
    if (refresh.fileNoteTemplates) {
        forEachWindow([](BrowserWindowController& each) {
            each.meetingDrawer().templateSelect().setLoading(true);
        });
        window.fetchFileNoteTemplates([weakSelf = weak_from_this()](auto templates) {
            if (auto self = weakSelf.lock()) self->didFetchFileNoteTemplates(std::move(templates));
        });
    }
}

// The answer goes into the shared cache first, and the drawers are filled from there. The number
// is logged before the list is moved away.
void AppDelegate::didFetchClientGroups(std::vector<DesktopClientGroupOption> groups) {
    DebugLog::note("meeting-lookups", "clients answered: " + std::to_string(groups.size()));
    const bool stored = meetingLookups_.finishClientGroups(std::move(groups));
    // Read when the answer arrives and not when the request was made, so a client chosen in the
    // meantime is the one selected.
    const auto activeClient = lockCoordinator().lastSnapshot().activeClientGroupId();
    forEachWindow([&](BrowserWindowController& window) {
        MeetingDrawerView& drawer = window.meetingDrawer();
        // Loading ends whether or not the list was accepted. If it wasn't, the drawers keep the
        // options they had.
        drawer.clientSelect().setLoading(false);
        if (stored) drawer.setClientOptions(meetingLookups_.clientGroups(), activeClient);
    });
}

void AppDelegate::didFetchFileNoteTemplates(std::vector<DesktopFileNoteTemplateOption> templates) {
    DebugLog::note("meeting-lookups", "templates answered: " + std::to_string(templates.size()));
    const bool stored = meetingLookups_.finishFileNoteTemplates(std::move(templates));
    forEachWindow([&](BrowserWindowController& window) {
        MeetingDrawerView& drawer = window.meetingDrawer();
        drawer.templateSelect().setLoading(false);
        if (stored) drawer.setTemplateOptions(meetingLookups_.fileNoteTemplates());
    });
}

// Gives a new window what earlier broadcasts told the others: the cached lists, the active client
// and the current notice. Lists that haven't been fetched yet are simply empty.
void AppDelegate::seedMeetingDrawer(BrowserWindowController& window) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    drawer.setClientOptions(meetingLookups_.clientGroups(),
                            lockCoordinator().lastSnapshot().activeClientGroupId());
    drawer.setTemplateOptions(meetingLookups_.fileNoteTemplates());
    drawer.showNotice(meetingNotice_, meetingNoticeShowsSettings_);
}

void AppDelegate::wireDesktopUploadCallbacks(BrowserWindowController& window) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    const auto weakSelf = weak_from_this();
    const auto weakWindow = window.weak_from_this();
    // Runs `action` with the controller and the window while both are there.
    const auto withBoth = [weakSelf, weakWindow](auto action) {
        return [weakSelf, weakWindow, action](auto&&... arguments) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (self && window) action(*self, *window, arguments...);
        };
    };
    drawer.onSendToQuendraTapped =
        withBoth([](AppDelegate& self, BrowserWindowController& window,
                    const std::optional<std::string>& groupId,
                    const std::optional<std::string>& templateId, bool consentConfirmed) {
            self.sendMeeting(window, groupId, templateId, consentConfirmed);
        });
    drawer.onOpenUploadedNoteTapped = withBoth([](AppDelegate&, BrowserWindowController& window,
                                                  const DesktopMeetingUploadResult& result) {
        window.navigateToAppPath(MeetingUploadFlow::resultPath(result));
    });
    drawer.onCopyFollowUpEmailTapped =
        withBoth([](AppDelegate&, BrowserWindowController& window, const std::string& text) {
            window.rootWidget().get_clipboard()->set_text(text);
            window.downloadToast().present(
                DownloadNotice::info(std::string(MeetingUploadFlow::followUpEmailCopiedText)));
        });
    drawer.onRequestLookupRefresh =
        withBoth([](AppDelegate& self, BrowserWindowController& window) {
            self.refreshMeetingLookups(window);
        });
}

// Sends a copy of the meeting as it stands now. An empty meeting is refused in the drawer before
// the upload display starts, so that display doesn't have to be undone.
void AppDelegate::sendMeeting(BrowserWindowController& window,
                              const std::optional<std::string>& groupId,
                              const std::optional<std::string>& templateId, bool consentConfirmed) {
    const MeetingSessionRecord record = meetingCoordinator().currentRecordSnapshot();
    MeetingDrawerView& drawer = window.meetingDrawer();
    if (!MeetingUploadFlow::hasSomethingToSend(record)) {
        drawer.showUploadError(std::string(MeetingUploadFlow::nothingToSendMessage));
        return;
    }
    drawer.setUploadInProgress(true);
    window.uploadDesktopMeeting(
        record, groupId, templateId, consentConfirmed,
        [weakSelf = weak_from_this(), weakWindow = window.weak_from_this(),
         sentId = record.id()](BrowserWindowController::UploadOutcome outcome) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (!self || !window) return;
            self->didUploadMeeting(*window, sentId, outcome);
        });
}

void AppDelegate::didUploadMeeting(BrowserWindowController& window, const Uuid& sentId,
                                   const BrowserWindowController::UploadOutcome& outcome) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    // On failure the message appears in the drawer and in a toast, and the recorder isn't told
    // anything, so it doesn't treat the meeting as sent.
    if (const auto* error = std::get_if<DesktopApiError>(&outcome)) {
        drawer.showUploadError(error->message);
        window.downloadToast().present(DownloadNotice::failed(error->message));
        return;
    }
    const auto& result = std::get<DesktopMeetingUploadResult>(outcome);
    drawer.setUploadSucceeded(result);
    window.downloadToast().present(
        DownloadNotice::info(std::string(MeetingUploadFlow::successText(result))));
    // Only the meeting that was sent: a new one may have begun while the upload ran.
    MeetingRecorderCoordinator& recorder = meetingCoordinator();
    const auto& finished = recorder.session().state().record();
    // If meeting A was sent and B started during the upload, the recorder now holds B, the
    // identifiers differ and B is left alone. With no record at all there is nothing to mark
    // either.
    if (finished && finished->id() == sentId) recorder.meetingSent();
}

// Brings a new window level with a meeting that may already be running. Changes are only broadcast
// to windows that exist at the time, so lists, availability, controls and transcript are each set
// once here.
void AppDelegate::prepareMeetingWorkspace(BrowserWindowController& window) {
    MeetingRecorderCoordinator& recorder = meetingCoordinator();
    window.wireMeetingCallbacks(recorder.weak_from_this());
    wireDesktopUploadCallbacks(window);
    seedMeetingDrawer(window);
    applyMeetingAvailability(window, isMeetingAvailable());
    window.updateMeetingUI(recorder);
    window.meetingDrawer().renderTranscript(recorder.session().cues(),
                                            recorder.session().partialTextBySpeaker());
}

bool AppDelegate::isMeetingAvailable() {
    return MeetingAvailability::isAvailable(isAdviserSignedIn(),
                                            meetingCoordinator().session().state());
}

// Works the answer out once and applies it to the open windows. It depends on both sign-in and
// recorder state, so a change in either has to lead here.
void AppDelegate::updateMeetingAvailability() {
    const bool available = isMeetingAvailable();
    forEachWindow(
        [&](BrowserWindowController& window) { applyMeetingAvailability(window, available); });
}

void AppDelegate::applyMeetingAvailability(BrowserWindowController& window, bool available) {
    window.setMeetingToolbarVisible(available);
    // Hiding the button alone would leave an open drawer with no toolbar button to close it, so
    // the drawer is closed as well.
    if (!available && window.isMeetingDrawerOpen()) window.setMeetingDrawerOpen(false, false);
}

void AppDelegate::updateMeetingLookups(BrowserWindowController& window,
                                       const WebAuthSnapshot& snapshot) {
    if (!snapshot.isAuthenticated()) {
        DebugLog::note("meeting-lookups", "signed out: lists emptied");
        // The cache is shared, so signing out empties it along with the drawers. Otherwise the
        // next person to sign in would still find the previous person's clients and templates.
        meetingLookups_.clear();
        forEachWindow([](BrowserWindowController& each) {
            each.meetingDrawer().setClientOptions({}, std::nullopt);
            each.meetingDrawer().setTemplateOptions({});
        });
        return;
    }
    if (meetingLookups_.needsRefresh()) refreshMeetingLookups(window);
    const auto& activeClient = snapshot.activeClientGroupId();
    // An absent or empty identifier leaves the current selection as it is.
    if (activeClient && !activeClient->empty()) {
        forEachWindow([&](BrowserWindowController& each) {
            each.meetingDrawer().followActiveClientGroup(*activeClient);
        });
    }
}

// A page may report its token after the snapshot, so this is another chance to fetch the lists.
// needsRefresh() keeps repeated tokens from starting a fetch when the lists are up to date.
void AppDelegate::browserWindowDidReceiveAuthToken(BrowserWindowController& window) {
    if (meetingCommands_ && meetingLookups_.needsRefresh()) refreshMeetingLookups(window);
}

void AppDelegate::browserWindowDidToggleMeetingDrawer(BrowserWindowController& window) {
    MeetingRecorderCoordinator& recorder = meetingCoordinator();
    // Sign-in, recording, the drawer's present state and the age of the lists are judged together,
    // and the branches below only carry out the decision.
    const auto decision =
        MeetingDrawerToggle::decide(isAdviserSignedIn(), recorder.session().state().isActive(),
                                    window.isMeetingDrawerOpen(), meetingLookups_.needsRefresh());
    DebugLog::note("meeting-drawer",
                   std::string("toggle open=") + (window.isMeetingDrawerOpen() ? "yes" : "no") +
                       " refresh=" + (decision.refreshLookupsFirst ? "yes" : "no"));
    if (decision.action == MeetingDrawerToggle::Action::askToSignIn) {
        window.downloadToast().present(
            DownloadNotice::info(std::string(MeetingRecordingToggle::signInMessage)));
        return;
    }
    // Started before the drawer opens, so the lists already show as loading when it comes into
    // view.
    if (decision.refreshLookupsFirst) refreshMeetingLookups(window);
    window.setMeetingDrawerOpen(decision.action == MeetingDrawerToggle::Action::open, true);
    window.updateMeetingUI(recorder);
}

// Unlike the toggle this only ever opens, so asking for a drawer that is already open changes
// nothing. Being signed in is required for fetching the lists but not for opening.
void AppDelegate::openMeetingDrawer(BrowserWindowController& window) {
    if (window.isMeetingDrawerOpen()) return;
    if (isAdviserSignedIn() && meetingLookups_.needsRefresh()) refreshMeetingLookups(window);
    window.setMeetingDrawerOpen(true, true);
    window.updateMeetingUI(meetingCoordinator());
}

}  // namespace quendra
