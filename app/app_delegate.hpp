#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/automation_probe.hpp"
#include "app/browser_window_controller.hpp"
#include "app/browser_window_delegate.hpp"
#include "app/meeting_commands.hpp"
#include "app/settings_window_controller.hpp"
#include "app/tab_group_window.hpp"
#include "core/app_settings.hpp"
#include "core/download_notice.hpp"
#include "core/key_value_store.hpp"
#include "core/lock_lifecycle.hpp"
#include "core/meeting_lookup_cache.hpp"
#include "core/network_monitor.hpp"
#include "core/session_lock_coordinator.hpp"
#include "core/update_manager.hpp"
#include "platform/keychain_credential_store.hpp"
#include "platform/local_authentication_service.hpp"
#include "platform/session_events.hpp"

namespace quendra {

// The application controller: owns every long-lived service and the list of open
// browser windows, and receives every window's reports.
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

    // Session lock and Quick Sign-In.
    AppSettings& settings() { return settings_; }
    CredentialStoring& credentialStore() { return credentialStore_; }
    bool isPromptingBiometrics() const { return isPromptingBiometrics_; }
    void applyLockStateToAllWindows(bool animated);
    void promptBiometricUnlock();
    void lockNow();
    void updateQuickSignInButtons();
    void runQuickSignIn(BrowserWindowController& window, bool isAutomatic);
    void openSettings();
    SettingsWindowController* settingsController() { return settingsController_.get(); }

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

    // The meeting workspace. The toolbar's meeting button and "Show / Hide Meeting Notepad":
    // open or close the window's drawer, or ask a signed-out Adviser to sign in.
    void browserWindowDidToggleMeetingDrawer(BrowserWindowController& window) override;
    // Fetches whichever lookup list is still empty, through that window's page.
    void refreshMeetingLookups(BrowserWindowController& window);
    void wireDesktopUploadCallbacks(BrowserWindowController& window);
    // Shows or hides every window's meeting button; closes drawers where the feature is
    // not available.
    void updateMeetingAvailability();
    const MeetingLookupCache& meetingLookups() const { return meetingLookups_; }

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
    // "Check for Updates…": the updater's own check, or the manual download without one;
    // then a fresh look at the manifest.
    void checkForUpdates();

    UpdateManager& updateManager() { return *updateManager_; }
    // The one meeting recorder, once launched.
    MeetingRecorderCoordinator& meetingRecorder() { return meetingCommands_->coordinator(); }
    const std::optional<DesktopUpdateManifest>& activeMandatoryUpdate() const {
        return activeMandatoryUpdate_;
    }
    // The launcher of the bundle to start in place of this process once run() returns.
    const std::optional<std::filesystem::path>& relaunchTarget() const { return relaunchTarget_; }

  private:
    void forEachWindow(const std::function<void(BrowserWindowController&)>& action) const;
    void finishUnlockPrompt(const BiometricAuthOutcome& outcome);
    void finishQuickSignIn(BrowserWindowController& window, const BiometricAuthOutcome& outcome);
    void scheduleAutomaticQuickSignIn(BrowserWindowController& window);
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
    void setupUpdateManager();
    // A meeting is being recorded or is paused.
    bool isMeetingRecordingActive() const;
    void meetingRecorderStateDidChange();
    void meetingTranscriptDidChange();
    MeetingRecorderCoordinator& meetingCoordinator();
    bool isAdviserSignedIn();
    bool isMeetingAvailable();
    // A new window's drawer, pill and button: wired to the recorder, seeded from the lists.
    void prepareMeetingWorkspace(BrowserWindowController& window);
    void seedMeetingDrawer(BrowserWindowController& window);
    void applyMeetingAvailability(BrowserWindowController& window, bool available);
    // Refresh when signed in and follow the page's client; empty everything on sign-out.
    void updateMeetingLookups(BrowserWindowController& window, const WebAuthSnapshot& snapshot);
    void didFetchClientGroups(std::vector<DesktopClientGroupOption> groups);
    void didFetchFileNoteTemplates(std::vector<DesktopFileNoteTemplateOption> templates);
    void sendMeeting(BrowserWindowController& window, const std::optional<std::string>& groupId,
                     const std::optional<std::string>& templateId, bool consentConfirmed);
    void didUploadMeeting(BrowserWindowController& window, const Uuid& sentId,
                          const BrowserWindowController::UploadOutcome& outcome);
    void openMeetingDrawer(BrowserWindowController& window);
    // "Update now": the application comes to the front for the updater's own check.
    void requestUpdateNow();
    // The window's mandatory update screen for a manifest, or none.
    void applyMandatoryUpdate(const std::optional<DesktopUpdateManifest>& manifest,
                              BrowserWindowController& window);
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
    LocalAuthenticationService authenticator_;
    std::unique_ptr<SessionLockCoordinator> lockCoordinator_;
    std::unique_ptr<SettingsWindowController> settingsController_;
    bool isPromptingBiometrics_ = false;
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
    std::shared_ptr<UpdateManager> updateManager_;
    std::optional<DesktopUpdateManifest> activeMandatoryUpdate_;
    std::optional<std::filesystem::path> relaunchTarget_;
    std::unique_ptr<MeetingCommands> meetingCommands_;
    MeetingLookupCache meetingLookups_;
    // The recorder's notice as it stands, for drawers of windows opened after it came (the
    // notice of a meeting recovered at launch comes before the first window).
    std::optional<std::string> meetingNotice_;
    bool meetingNoticeShowsSettings_ = false;
};

}  // namespace quendra
