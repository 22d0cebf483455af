#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_window_controller.hpp"
#include "app/browser_window_delegate.hpp"
#include "app/settings_window_controller.hpp"
#include "app/tab_group_window.hpp"
#include "core/app_settings.hpp"
#include "core/key_value_store.hpp"
#include "core/session_lock_coordinator.hpp"
#include "platform/keychain_credential_store.hpp"
#include "platform/local_authentication_service.hpp"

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
    // Opens the primary window on `startURL`, locked at once when the lock is on and a user
    // is known, and asks to unlock shortly after.
    void launch(const Url& startURL);

    std::shared_ptr<BrowserWindowController> createBrowserWindow(
        const std::optional<Url>& url, const std::optional<WebViewConfiguration>& configuration,
        bool isPrimary, bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash);
    std::shared_ptr<BrowserWindowController> activeBrowserWindow() const;
    const std::vector<std::shared_ptr<BrowserWindowController>>& windowControllers() const {
        return windowControllers_;
    }

    void browserWindowDidClose(BrowserWindowController& window) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        const std::optional<WebViewConfiguration>& configuration) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController& window, const WebViewConfiguration& configuration,
        PopupSize size) override;

    // Session lock and Quick Sign-In.
    SessionLockCoordinator& lockCoordinator();
    AppSettings& settings() { return settings_; }
    CredentialStoring& credentialStore() { return credentialStore_; }
    LocalAuthenticationService& authenticator() { return authenticator_; }
    bool isPromptingBiometrics() const { return isPromptingBiometrics_; }
    void applyLockStateToAllWindows(bool animated);
    void promptBiometricUnlock();
    void lockNow();
    void updateQuickSignInButtons();
    void runQuickSignIn(BrowserWindowController& window, bool isAutomatic);
    void openSettings();
    // Drops the stored website data, then reloads every window.
    void clearWebsiteCache();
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

  private:
    void addActions();
    void forEachWindow(const std::function<void(BrowserWindowController&)>& action) const;
    void finishUnlockPrompt(const BiometricAuthOutcome& outcome);
    void finishQuickSignIn(BrowserWindowController& window, const BiometricAuthOutcome& outcome);
    void scheduleAutomaticQuickSignIn(BrowserWindowController& window);
    void applicationDidFinishLaunching();
    void applicationShouldHandleReopen();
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
    std::vector<std::shared_ptr<BrowserWindowController>> windowControllers_;
    std::vector<std::unique_ptr<TabGroupWindow>> tabGroups_;
    bool hasLaunched_ = false;
};

}  // namespace quendra
