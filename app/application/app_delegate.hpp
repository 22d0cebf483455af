#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application/application_commands.hpp"
#include "app/application/automation_probe.hpp"
#include "app/application/meeting_workspace.hpp"
#include "app/application/session_lock_flow.hpp"
#include "app/application/update_presentation.hpp"
#include "app/browser/browser_window_delegate.hpp"
#include "app/browser/browser_windows.hpp"
#include "core/application/network_monitor.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/configuration/key_value_store.hpp"
#include "platform/security/local_authentication_service.hpp"
#include "platform/security/session_events.hpp"

namespace quendra {

// The application controller: owns every long-lived service and the open browser
// windows, follows the application's life (launch, activity, sleep and wake, a second
// launch) and hands each window's reports to the collaborator whose concern they are:
// the session lock, the meeting workspace, the updates and the menu commands.
class AppDelegate : public BrowserWindowDelegate, public std::enable_shared_from_this<AppDelegate> {
  public:
    // The services the controller builds once, from the build's configuration unless a
    // test gives others.
    struct Services {
        std::string keychainService;
        LocalAuthenticationService::Options authentication;
        static Services standard();
    };

    explicit AppDelegate(Services services = Services::standard());
    ~AppDelegate() override;

    int run(int argc, char* argv[]);
    Glib::RefPtr<Gtk::Application> application() const { return application_; }
    // Sets up the menu and the desktop's events and opens the primary window on
    // `startURL`: locked at once when the lock is on and a user is known, with the user
    // check asked for shortly after.
    void launch(const Url& startURL);

    // Without a web view the window gets a new one on the shared configuration.
    std::shared_ptr<BrowserWindowController> createBrowserWindow(
        const std::optional<Url>& url, std::shared_ptr<WebEngineView> webView, bool isPrimary,
        bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash);
    const std::vector<std::shared_ptr<BrowserWindowController>>& windowControllers() const {
        return windows_.all();
    }

    AppSettings& settings() { return settings_; }
    // Whether one of the app's windows has the focus, and whether that has settled since
    // the focus last moved.
    bool isActive() const { return isActive_; }
    bool isActivitySettled() const { return !activityCheck_.connected(); }
    SessionLockFlow& sessionLock() { return *lock_; }
    MeetingWorkspace& meetingWorkspace() { return *meeting_; }
    UpdatePresentation& updates() { return *updates_; }
    // The one meeting recorder, once launched.
    MeetingRecorderCoordinator& meetingRecorder() { return meeting_->recorder(); }
    // The launcher of the bundle to start in place of this process once run() returns.
    const std::optional<std::filesystem::path>& relaunchTarget() const {
        return updates_->relaunchTarget();
    }

    void browserWindowDidClose(BrowserWindowController& window) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        std::shared_ptr<WebEngineView> webView) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController& window, std::shared_ptr<WebEngineView> webView,
        PopupSize size) override;
    void browserWindowDidReceiveAuthSnapshot(BrowserWindowController& window,
                                             const WebAuthSnapshot& snapshot) override;
    void browserWindowDidSubmitLogin(BrowserWindowController& window, const std::string& email,
                                     const std::string& password) override;
    void browserWindowDidRequestUnlock(BrowserWindowController& window) override;
    void browserWindowDidRequestSignOutFromLock(BrowserWindowController& window) override;
    void browserWindowDidRequestLock(BrowserWindowController& window) override;
    void browserWindowDidRequestQuickSignIn(BrowserWindowController& window) override;
    void browserWindowDidRequestSettings(BrowserWindowController& window) override;
    void browserWindowDidAcceptQuickSignInOffer(BrowserWindowController& window) override;
    void browserWindowDidDismissQuickSignInOffer(BrowserWindowController& window,
                                                 bool permanently) override;
    void browserWindowDidReceiveAuthToken(BrowserWindowController& window) override;
    void browserWindowDidToggleMeetingDrawer(BrowserWindowController& window) override;

  private:
    void connectCollaborators();
    static void installStyling();
    void newTab();
    void newWindow();
    void setupNetworkMonitor();
    void setupSessionEvents();
    void watchWindowActivity();
    void updateActivity();
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    void applicationShouldHandleReopen();

    Glib::RefPtr<Gtk::Application> application_;
    std::shared_ptr<KeyValueStore> preferences_;
    AppSettings settings_;
    BrowserWindows windows_;
    std::shared_ptr<SessionLockFlow> lock_;
    std::shared_ptr<MeetingWorkspace> meeting_;
    std::shared_ptr<UpdatePresentation> updates_;
    ApplicationCommands commands_;
    NetworkMonitor networkMonitor_;
    SessionEvents sessionEvents_;
    std::shared_ptr<AutomationProbe> automationProbe_;
    bool hasLaunched_ = false;
    // Whether one of the app's windows has the focus, settled after focus moves.
    bool isActive_ = false;
    sigc::connection activityCheck_;
};

}  // namespace quendra
