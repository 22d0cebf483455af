#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "app/browser/browser_windows.hpp"
#include "app/security/password_prompt_dialog.hpp"
#include "app/security/settings_window_controller.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/security/lock_lifecycle.hpp"
#include "core/security/session_lock_coordinator.hpp"
#include "platform/security/keychain_credential_store.hpp"
#include "platform/security/local_authentication_service.hpp"

namespace quendra {

// The session lock and Quick Sign-In across every window: covers and uncovers them, asks
// the desktop's user check, fills the saved login, and keeps the settings window.
class SessionLockFlow : public std::enable_shared_from_this<SessionLockFlow> {
  public:
    SessionLockFlow(Glib::RefPtr<Gtk::Application> application, AppSettings& settings,
                    BrowserWindows& windows, const std::string& keychainService,
                    LocalAuthenticationService::Options authentication);

    // The Adviser took the offer to keep the typed login.
    std::function<void()> onQuickSignInOfferAccepted;
    // Requests from the settings window.
    std::function<void()> onClearWebsiteCacheRequested;
    std::function<void()> onOpenDownloadsFolderRequested;
    // The windows were covered or uncovered.
    std::function<void(bool locked)> onLockApplied;

    // Built on first use and kept.
    SessionLockCoordinator& lockCoordinator();
    CredentialStoring& credentialStore() { return credentialStore_; }
    bool isPromptingBiometrics() const { return isPromptingBiometrics_; }
    SettingsWindowController* settingsController() { return settingsController_.get(); }

    // Opens the first window through `openFirstWindow`, covered at once when the lock is
    // on and a user is known, with the user check asked for shortly after.
    void launch(const std::function<void()>& openFirstWindow);
    // A window opened while locked is born covered.
    void coverIfLocked(BrowserWindowController& window);
    void carryOut(const LockResponse& response);

    void applyLockStateToAllWindows(bool animated);
    void promptBiometricUnlock();
    void lockNow();
    void signOutFromLock();
    void updateQuickSignInButtons();
    void runQuickSignIn(BrowserWindowController& window, bool isAutomatic);
    void openSettings();
    void refreshSettingsWindow();

    void handleAuthSnapshot(BrowserWindowController& window, const WebAuthSnapshot& snapshot);
    void handleLoginSubmission(const std::string& email, const std::string& password);
    void acceptQuickSignInOffer(BrowserWindowController& window);
    void dismissQuickSignInOffer(bool permanently);

  private:
    void finishUnlockPrompt(const BiometricAuthOutcome& outcome);
    void finishQuickSignIn(BrowserWindowController& window, const BiometricAuthOutcome& outcome);
    void scheduleAutomaticQuickSignIn(BrowserWindowController& window);
    void runLater(const std::function<void(SessionLockFlow&)>& action);

    Glib::RefPtr<Gtk::Application> application_;
    AppSettings& settings_;
    BrowserWindows& windows_;
    KeychainCredentialStore credentialStore_;
    LocalAuthenticationService authenticator_;
    std::unique_ptr<SessionLockCoordinator> lockCoordinator_;
    std::unique_ptr<SettingsWindowController> settingsController_;
    bool isPromptingBiometrics_ = false;
    // The app's own password prompt while it is up; it destroys itself once answered.
    PasswordPromptDialog* passwordPrompt_ = nullptr;
};

}  // namespace quendra
