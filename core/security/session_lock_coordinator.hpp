#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/configuration/app_settings.hpp"
#include "core/security/credential_storing.hpp"
#include "core/security/keychain_store_error.hpp"
#include "core/security/quick_sign_in_offer.hpp"
#include "core/security/web_auth_snapshot.hpp"

namespace quendra {

// Decides when the session locks and unlocks, when Quick Sign-In is due on the login
// page, and whether a login typed by hand should be offered for saving. It shows
// nothing: the application controller asks and carries the answers out. Main thread only.
class SessionLockCoordinator {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A login the Adviser typed, held in memory only until its offer is settled.
    struct SubmittedCredentials {
        std::string email;
        std::string password;
    };

    // Sessions that ended for these reasons (compared lower-cased) were ended on purpose;
    // prompting for the saved login right away would undo that.
    static constexpr std::array<std::string_view, 8> suppressAutoPromptReasons{
        "manual",     "password_changed", "password_reset",  "user_suspended",
        "user_ended", "mfa_reset",        "session_revoked", "registration_cancelled"};

    // Both must outlive the coordinator.
    SessionLockCoordinator(AppSettings& settings, CredentialStoring& credentialStore);

    // Locking.
    bool evaluateInitialLock(bool assumeActiveSessionIfKnownUser);
    void lockManually();
    void markUnlocked();
    void recordAppResignedActive(TimePoint at);
    // Sleep, screen lock, wake and screens waking alike. True when this call locked.
    bool handleSystemWakeOrScreenUnlock();
    bool handleAppBecameActive(TimePoint at, bool isDockReopen);

    // Snapshots and offers.
    QuickSignInOffer handleWebAuthSnapshot(const WebAuthSnapshot& snapshot);
    void captureTransientLoginSubmission(std::string_view email, std::string password);
    // Saves the pending login; the store's error comes back unchanged and the login stays
    // pending so the Adviser can try again.
    [[nodiscard]] std::optional<KeychainStoreError> acceptPendingOffer();
    void dismissPendingOffer(bool permanently);

    // Quick Sign-In.
    bool shouldShowQuickSignInButton() const;
    bool shouldAutoPromptQuickSignIn() const;
    void markAutoFillAttempted();
    void markAutoFillFailed();

    bool isLocked() const { return isLocked_; }
    const WebAuthSnapshot& lastSnapshot() const { return lastSnapshot_; }
    std::optional<TimePoint> lastResignedAt() const { return lastResignedAt_; }
    bool autoFillAttemptedThisLoginVisit() const { return autoFillAttemptedThisLoginVisit_; }
    bool autoFillFailedThisLoginVisit() const { return autoFillFailedThisLoginVisit_; }

  private:
    bool lockEnabled() const { return settings_.touchIDLockEnabled(); }
    bool awayLongEnough(TimePoint at) const;
    bool isOnLoginPageSignedOutWithSavedLogin() const;
    void recordSignedInUser(const WebAuthSnapshot& snapshot);
    QuickSignInOffer evaluateOffer();
    static bool endedOnPurpose(const std::optional<std::string>& logoutReason);

    AppSettings& settings_;
    CredentialStoring& credentialStore_;
    bool isLocked_ = false;
    WebAuthSnapshot lastSnapshot_{false, std::nullopt, std::nullopt, std::nullopt, "/", false};
    std::optional<TimePoint> lastResignedAt_;
    bool autoFillAttemptedThisLoginVisit_ = false;
    bool autoFillFailedThisLoginVisit_ = false;
    std::optional<SubmittedCredentials> pendingSubmittedCredentials_;
    bool hasSeenInitialAuthSnapshot_ = false;
};

}  // namespace quendra
