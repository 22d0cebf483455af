#include "core/security/session_lock_coordinator.hpp"

#include <algorithm>

#include "core/base/unicode_text.hpp"
#include "core/configuration/auto_lock_policy.hpp"

namespace quendra {

SessionLockCoordinator::SessionLockCoordinator(AppSettings& settings,
                                               CredentialStoring& credentialStore)
    : settings_(settings), credentialStore_(credentialStore) {}

bool SessionLockCoordinator::evaluateInitialLock(bool assumeActiveSessionIfKnownUser) {
    if (!lockEnabled()) {
        isLocked_ = false;
        return false;
    }
    // No snapshot has arrived at launch. Someone who signed in before is assumed to be
    // still signed in, so the windows start locked; a signed-out first snapshot undoes it.
    if (assumeActiveSessionIfKnownUser && settings_.lastKnownUserEmail()) isLocked_ = true;
    return isLocked_;
}

// Deliberately ignores the settings: a manual lock works even with the lock turned off.
void SessionLockCoordinator::lockManually() {
    isLocked_ = true;
}

void SessionLockCoordinator::markUnlocked() {
    isLocked_ = false;
    lastResignedAt_.reset();
}

void SessionLockCoordinator::recordAppResignedActive(TimePoint at) {
    lastResignedAt_ = at;
}

bool SessionLockCoordinator::handleSystemWakeOrScreenUnlock() {
    // Signed out there is nothing to protect.
    if (!lockEnabled() || !lastSnapshot_.isAuthenticated()) return false;
    if (settings_.autoLockPolicy() == AutoLockPolicy::manualOnly) return false;
    isLocked_ = true;
    return true;
}

bool SessionLockCoordinator::handleAppBecameActive(TimePoint at, bool isDockReopen) {
    if (!lockEnabled() || !lastSnapshot_.isAuthenticated()) return false;
    // Still locked: the caller puts the lock back up and prompts again.
    if (isLocked_) return true;
    if (settings_.autoLockPolicy() == AutoLockPolicy::manualOnly) return false;
    if (!isDockReopen && !awayLongEnough(at)) return false;
    isLocked_ = true;
    return true;
}

bool SessionLockCoordinator::awayLongEnough(TimePoint at) const {
    const auto timeout = auto_lock_policy::awayTimeoutSeconds(settings_.autoLockPolicy());
    if (!timeout || !lastResignedAt_) return false;
    return std::chrono::duration<double>(at - *lastResignedAt_).count() >= *timeout;
}

QuickSignInOffer SessionLockCoordinator::handleWebAuthSnapshot(const WebAuthSnapshot& snapshot) {
    const bool wasSignedIn = lastSnapshot_.isAuthenticated();
    const bool wasOnLogin = lastSnapshot_.isOnLoginRoute();
    lastSnapshot_ = snapshot;

    if (snapshot.isAuthenticated()) {
        recordSignedInUser(snapshot);
        hasSeenInitialAuthSnapshot_ = true;
    } else if (!hasSeenInitialAuthSnapshot_) {
        // The page turned out to be signed out: undo the launch lock. Only the first
        // snapshot may do this.
        hasSeenInitialAuthSnapshot_ = true;
        isLocked_ = false;
    }

    // A login visit is an unbroken run of snapshots on the login page.
    if (!(wasOnLogin && snapshot.isOnLoginRoute())) {
        autoFillAttemptedThisLoginVisit_ = false;
        autoFillFailedThisLoginVisit_ = false;
    }

    if (!snapshot.isAuthenticated()) {
        if (wasSignedIn) {
            isLocked_ = false;
            pendingSubmittedCredentials_.reset();
        }
        return QuickSignInOffer::none();
    }
    if (snapshot.isOnLoginRoute() || !pendingSubmittedCredentials_) return QuickSignInOffer::none();
    return evaluateOffer();
}

void SessionLockCoordinator::recordSignedInUser(const WebAuthSnapshot& snapshot) {
    if (const auto& email = snapshot.userEmail(); email && !email->empty())
        settings_.setLastKnownUserEmail(email);
    if (const auto& name = snapshot.userName(); name && !name->empty())
        settings_.setLastKnownUserName(name);
}

// An offer leaves the login pending, so every later signed-in page repeats it until it
// is settled.
QuickSignInOffer SessionLockCoordinator::evaluateOffer() {
    const SubmittedCredentials& pending = *pendingSubmittedCredentials_;
    const CredentialLoadResult loaded = credentialStore_.load();
    // A store that cannot be read counts as holding nothing; the offer is a convenience.
    const auto* stored = std::get_if<std::optional<StoredCredentials>>(&loaded);
    if (!stored || !*stored) {
        if (!settings_.hasDeclinedQuickSignInOffer())
            return QuickSignInOffer::offerSave(pending.email);
        pendingSubmittedCredentials_.reset();
        return QuickSignInOffer::none();
    }
    const StoredCredentials& saved = **stored;
    if (unicode_text::equalIgnoringCase(pending.email, saved.email) &&
        pending.password == saved.password) {
        pendingSubmittedCredentials_.reset();
        return QuickSignInOffer::none();
    }
    // Declining to save once does not stop offers to replace a saved login.
    return QuickSignInOffer::offerUpdate(pending.email);
}

void SessionLockCoordinator::captureTransientLoginSubmission(std::string_view email,
                                                             std::string password) {
    const std::string trimmed = unicode_text::trimmed(email);
    if (trimmed.empty() || password.empty()) return;
    pendingSubmittedCredentials_ = SubmittedCredentials{std::string(trimmed), std::move(password)};
}

std::optional<KeychainStoreError> SessionLockCoordinator::acceptPendingOffer() {
    if (!pendingSubmittedCredentials_) return std::nullopt;
    if (auto error = credentialStore_.save(pendingSubmittedCredentials_->email,
                                           pendingSubmittedCredentials_->password)) {
        return error;
    }
    settings_.setHasDeclinedQuickSignInOffer(false);
    pendingSubmittedCredentials_.reset();
    return std::nullopt;
}

void SessionLockCoordinator::dismissPendingOffer(bool permanently) {
    if (permanently) settings_.setHasDeclinedQuickSignInOffer(true);
    pendingSubmittedCredentials_.reset();
}

bool SessionLockCoordinator::isOnLoginPageSignedOutWithSavedLogin() const {
    return lastSnapshot_.isOnLoginRoute() && !lastSnapshot_.isAuthenticated() &&
           credentialStore_.hasCredentials();
}

bool SessionLockCoordinator::shouldShowQuickSignInButton() const {
    return isOnLoginPageSignedOutWithSavedLogin();
}

bool SessionLockCoordinator::shouldAutoPromptQuickSignIn() const {
    return isOnLoginPageSignedOutWithSavedLogin() && settings_.autoPromptQuickSignIn() &&
           !autoFillAttemptedThisLoginVisit_ && !autoFillFailedThisLoginVisit_ && !isLocked_ &&
           !endedOnPurpose(lastSnapshot_.logoutReason());
}

bool SessionLockCoordinator::endedOnPurpose(const std::optional<std::string>& logoutReason) {
    if (!logoutReason) return false;
    const std::string reason = unicode_text::lowercased(*logoutReason);
    return std::ranges::find(suppressAutoPromptReasons, reason) != suppressAutoPromptReasons.end();
}

void SessionLockCoordinator::markAutoFillAttempted() {
    autoFillAttemptedThisLoginVisit_ = true;
}

void SessionLockCoordinator::markAutoFillFailed() {
    autoFillFailedThisLoginVisit_ = true;
    pendingSubmittedCredentials_.reset();
}

}  // namespace quendra
