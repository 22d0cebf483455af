#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/automation_probe.hpp"
#include "app/browser_window_controller.hpp"
#include "app/browser_window_delegate.hpp"
#include "app/meeting_commands.hpp"
#include "app/tab_group_window.hpp"
#include "core/app_settings.hpp"
#include "core/download_notice.hpp"
#include "core/key_value_store.hpp"
#include "core/lock_lifecycle.hpp"
#include "core/network_monitor.hpp"
#include "core/session_lock_coordinator.hpp"
#include "platform/keychain_credential_store.hpp"
#include "platform/session_events.hpp"

namespace quendra {

// The application controller: owns every long-lived service and the list of open
// browser windows, and receives every window's reports.
class AppDelegate : public BrowserWindowDelegate, public std::enable_shared_from_this<AppDelegate> {
  public:
    AppDelegate();
    ~AppDelegate() override;

    int run(int argc, char* argv[]);

    // Without a web view the window gets a new one on the shared configuration.
    std::shared_ptr<BrowserWindowController> createBrowserWindow(
        const std::optional<Url>& url, std::shared_ptr<WebEngineView> webView, bool isPrimary,
        bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash);
    std::shared_ptr<BrowserWindowController> activeBrowserWindow() const;
    const std::vector<std::shared_ptr<BrowserWindowController>>& windowControllers() const {
        return windowControllers_;
    }

    void browserWindowDidClose(BrowserWindowController& window) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        std::shared_ptr<WebEngineView> webView) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController& window, std::shared_ptr<WebEngineView> webView,
        PopupSize size) override;

    // Built on first use and kept.
    SessionLockCoordinator& lockCoordinator();
    // Where the lock flows attach: put every window into the coordinator's lock state,
    // and ask the Adviser to unlock.
    std::function<void(bool animated)> onApplyLockState;
    std::function<void()> onPromptUnlock;

    // Menu commands; those that need a window act on the active one and do nothing
    // without it.
    void showAbout();
    void newTab();
    void newWindow();
    void reloadPage();
    void hardReloadPage();
    void goBack();
    void goForward();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void toggleToolbar();
    void findOnPage();
    void printPage();
    void copyCurrentLink();
    void openInBrowser();
    void openDownloadsFolder();
    void clearWebsiteCache();

  private:
    void setupMainMenu();
    void addCommand(const char* name, std::function<void()> command);
    // Runs `command` on the active window, if there is one.
    void withActiveWindow(const std::function<void(BrowserWindowController&)>& command);
    void withFocusedWindow(const std::function<void(Gtk::Window&)>& command);
    void editInFocusedWindow(EditingCommand command);
    void closeKeyWindow();
    void hideApplication();
    void mergeAllWindows();
    void bringAllToFront();
    void setupNetworkMonitor();
    void setupSessionEvents();
    void watchWindowActivity();
    void updateActivity();
    void carryOut(const LockResponse& response);
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    void handleSystemSleepOrLock();
    void handleSystemWake();
    void applicationShouldHandleReopen();
    void setupMeetingCoordinator();
    // A short confirmation or error in the active window's toast.
    void showInActiveToast(const DownloadNotice& notice);
    // Shows the controller as the first tab of a new tab-group window.
    void showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller);
    void forgetEmptyGroups();

    Glib::RefPtr<Gtk::Application> application_;
    std::shared_ptr<KeyValueStore> preferences_;
    AppSettings settings_;
    KeychainCredentialStore credentialStore_;
    std::unique_ptr<SessionLockCoordinator> lockCoordinator_;
    NetworkMonitor networkMonitor_;
    SessionEvents sessionEvents_;
    std::vector<std::shared_ptr<BrowserWindowController>> windowControllers_;
    std::vector<std::unique_ptr<TabGroupWindow>> tabGroups_;
    std::shared_ptr<AutomationProbe> automationProbe_;
    std::unique_ptr<Gtk::AboutDialog> aboutDialog_;
    bool hasLaunched_ = false;
    // Whether one of the app's windows has the focus, settled after focus moves.
    bool isActive_ = false;
    sigc::connection activityCheck_;
    std::unique_ptr<MeetingCommands> meetingCommands_;
};

}  // namespace quendra
