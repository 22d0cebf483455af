/*
 * Keeps every browser window covered while the session is locked, and signs a user in from the
 * saved login. Both paths go through the desktop's user check: promptBiometricUnlock() ends in
 * finishUnlockPrompt(), runQuickSignIn() in finishQuickSignIn(). They share
 * isPromptingBiometrics_, so one check at a time is asked for. The coordinator holds the decisions
 * (locked or not, offer or not), and after a change the code here pushes the new state to the
 * windows. Answers that come later hold the flow and the asking window weakly, so either may be
 * gone by then.
 */
#include "app/application/session_lock_flow.hpp"

#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

// Long enough for the window to be on screen before the desktop's prompt covers it.
constexpr unsigned promptDelayMilliseconds = 350;

// Drops the web application's stored sign-in and replaces the page with its login page.
constexpr const char* signOutScript =
    "(function() {\n  try { window.localStorage.removeItem('auth-storage'); } catch(_) {}\n  "
    "window.location.replace('/login');\n})();";

constexpr const char* unlockCancelledStatus =
    "Unlock cancelled. Click the button above to try again.";

}  // namespace

// Members are ready before the body runs, so the callbacks set here may use them through `this`.
// The object must be owned by a shared_ptr afterwards: each delayed answer starts from
// weak_from_this(), which is empty without an owner, and would then do nothing.
SessionLockFlow::SessionLockFlow(Glib::RefPtr<Gtk::Application> application,
                                 AppSettings& settings, BrowserWindows& windows,
                                 const std::string& keychainService,
                                 LocalAuthenticationService::Options authentication)
    : application_(std::move(application)),
      settings_(settings),
      windows_(windows),
      credentialStore_(keychainService),
      authenticator_(std::move(authentication)) {
    // Where the desktop has no polkit agent, the app asks for the password itself.
    authenticator_.onPasswordNeeded = [this](const std::string& reason, auto answer) {
        // With no active window the prompt is presented without a parent.
        const auto active = windows_.active();
        passwordPrompt_ = PasswordPromptDialog::present(
            active ? active->window() : nullptr, reason,
            [weakSelf = weak_from_this(), answer = std::move(answer)](
                std::optional<std::string> password) {
                // Forgotten before the answer is passed on, because the dialog destroys itself
                // once answered and the answer may lead to code that looks at passwordPrompt_,
                // such as signOutFromLock().
                if (auto self = weakSelf.lock()) self->passwordPrompt_ = nullptr;
                answer(std::move(password));
            });
    };
    // What the covers and the settings name follows the fingerprint daemon's answer, which
    // comes in later, never holding up the start.
    authenticator_.onBiometryChanged = [this](BiometryKind biometry) {
        // Read once for all windows, so every cover names the same user.
        const auto userName = settings_.lastKnownUserName();
        const auto userEmail = settings_.lastKnownUserEmail();
        windows_.forEach([&](BrowserWindowController& window) {
            window.lockOverlay().configure(biometry, userName, userEmail);
        });
        updateQuickSignInButtons();
        refreshSettingsWindow();
    };
    // Asked for last, since the answer arrives through onBiometryChanged, which has to be set by
    // then.
    authenticator_.refreshBiometry();
}

// The pointer is null until the first call, so code in this class goes through this method and not
// through lockCoordinator_.
SessionLockCoordinator& SessionLockFlow::lockCoordinator() {
    if (!lockCoordinator_)
        lockCoordinator_ = std::make_unique<SessionLockCoordinator>(settings_, credentialStore_);
    return *lockCoordinator_;
}

// Runs the action once on the main loop after promptDelayMilliseconds, and drops it if the flow
// has been destroyed in the meantime.
void SessionLockFlow::runLater(const std::function<void(SessionLockFlow&)>& action) {
    Glib::signal_timeout().connect_once(
        [weakSelf = weak_from_this(), action] {
            if (auto self = weakSelf.lock()) action(*self);
        },
        promptDelayMilliseconds);
}

// The launch is judged before any window exists, so a window that openFirstWindow passes to
// coverIfLocked() finds the lock state already settled. The cover is then applied without
// animation, and the user check waits for the delay.
void SessionLockFlow::launch(const std::function<void()>& openFirstWindow) {
    const LockResponse launchLock = LockLifecycle::appDidLaunch(lockCoordinator());
    openFirstWindow();
    if (!launchLock.applyLock) return;
    applyLockStateToAllWindows(false);
    // The prompt follows once the locked window is on screen.
    runLater([](SessionLockFlow& self) { self.promptBiometricUnlock(); });
}

// Does nothing while unlocked. It touches just the given window and does not call onLockApplied,
// unlike applyLockStateToAllWindows().
void SessionLockFlow::coverIfLocked(BrowserWindowController& window) {
    if (!lockCoordinator().isLocked()) return;
    window.setLocked(true, authenticator_.availableBiometry(), settings_.lastKnownUserName(),
                     settings_.lastKnownUserEmail(), false);
}

// The cover goes first, because the prompt writes its busy state and status on the lock overlays.
// A response may ask for both steps, one or neither.
void SessionLockFlow::carryOut(const LockResponse& response) {
    if (response.applyLock) applyLockStateToAllWindows(response.animated);
    if (response.promptUnlock) promptBiometricUnlock();
}

// Brings the windows in line with the coordinator and changes no lock state itself, so callers
// change the coordinator first. It works in both directions, covering or uncovering.
void SessionLockFlow::applyLockStateToAllWindows(bool animated) {
    // A finger may have been enrolled or removed since the last lock.
    if (lockCoordinator().isLocked()) authenticator_.refreshBiometry();
    // The refresh above answers later, so this is the kind known so far; a new answer reaches the
    // covers through onBiometryChanged.
    const BiometryKind biometry = authenticator_.availableBiometry();
    const bool locked = lockCoordinator().isLocked();
    const auto userName = settings_.lastKnownUserName();
    const auto userEmail = settings_.lastKnownUserEmail();
    windows_.forEach([&](BrowserWindowController& window) {
        window.setLocked(locked, biometry, userName, userEmail, animated);
    });
    // Called after the windows have changed, and also when the state is the same as before, so a
    // listener should not count calls as transitions.
    if (onLockApplied) onLockApplied(locked);
}

void SessionLockFlow::promptBiometricUnlock() {
    // A request made while any check is up, including one for Quick Sign-In, is dropped and not
    // queued.
    if (!lockCoordinator().isLocked() || isPromptingBiometrics_) return;
    // Set before the check starts, so that an answer given at once would still clear it last and
    // not leave it stuck on true.
    isPromptingBiometrics_ = true;
    windows_.forEach([](BrowserWindowController& window) {
        window.lockOverlay().setBusy(true);
        window.lockOverlay().setStatus(std::nullopt, false);
    });
    authenticator_.authenticate(UserCheck::unlock(),
                                [weakSelf = weak_from_this()](BiometricAuthOutcome outcome) {
                                    if (auto self = weakSelf.lock())
                                        self->finishUnlockPrompt(outcome);
                                });
}

// The flag and the busy state are cleared for every outcome, so a cancelled or failed check can be
// tried again from the cover.
void SessionLockFlow::finishUnlockPrompt(const BiometricAuthOutcome& outcome) {
    isPromptingBiometrics_ = false;
    windows_.forEach([](BrowserWindowController& window) { window.lockOverlay().setBusy(false); });
    switch (outcome.kind) {
        case BiometricAuthOutcome::Kind::authenticated:
            // Must come before the windows are updated, which read isLocked(); in the other order
            // they would be told to stay locked.
            lockCoordinator().markUnlocked();
            applyLockStateToAllWindows(true);
            break;
        case BiometricAuthOutcome::Kind::cancelled:
            // The session stays locked, and the text is passed as a plain status, not as an error.
            windows_.forEach([](BrowserWindowController& window) {
                window.lockOverlay().setStatus(unlockCancelledStatus, false);
            });
            break;
        case BiometricAuthOutcome::Kind::failed:
            windows_.forEach([&](BrowserWindowController& window) {
                window.lockOverlay().setStatus(outcome.message, true);
            });
            break;
    }
}

// Locks without asking for the user check; unlocking waits for a call to promptBiometricUnlock().
void SessionLockFlow::lockNow() {
    lockCoordinator().lockManually();
    applyLockStateToAllWindows(true);
}

// Lifts the lock without a user check because the sign-in goes with it. The login saved for Quick
// Sign-In is not touched here.
void SessionLockFlow::signOutFromLock() {
    // Nothing is left to unlock: a password prompt still up would ask for nothing.
    if (passwordPrompt_) passwordPrompt_->cancel();
    lockCoordinator().markUnlocked();
    applyLockStateToAllWindows(true);
    // Every window has to leave its own page, so each runs the script. Removing the stored entry a
    // second time does nothing, and the script's result is not needed.
    windows_.forEach([](BrowserWindowController& window) {
        window.webView().evaluateJavaScript(signOutScript, [](ScriptResult) {});
    });
}

void SessionLockFlow::handleAuthSnapshot(BrowserWindowController& window,
                                         const WebAuthSnapshot& snapshot) {
    SessionLockCoordinator& coordinator = lockCoordinator();
    // Remembered because the snapshot may make the coordinator unlock. Comparing before and after
    // uncovers the windows on that change alone, not on each snapshot that comes in unlocked.
    const bool wasLocked = coordinator.isLocked();
    const QuickSignInOffer offer = coordinator.handleWebAuthSnapshot(snapshot);
    if (wasLocked && !coordinator.isLocked()) applyLockStateToAllWindows(true);
    updateQuickSignInButtons();
    if (offer.kind != QuickSignInOffer::Kind::none) {
        window.showQuickSignInOffer(authenticator_.availableBiometry(),
                                    offer.kind == QuickSignInOffer::Kind::offerUpdate, offer.email);
    }
    // Decided after the snapshot has been handled, and decided again once the delay has passed.
    if (coordinator.shouldAutoPromptQuickSignIn()) scheduleAutomaticQuickSignIn(window);
}

void SessionLockFlow::scheduleAutomaticQuickSignIn(BrowserWindowController& window) {
    // Asked again when the time comes: the page may have moved on.
    runLater([weakWindow = window.weak_from_this()](SessionLockFlow& self) {
        auto window = weakWindow.lock();
        if (!window || !self.lockCoordinator().shouldAutoPromptQuickSignIn()) return;
        // Two snapshots within 350 ms plan two runs; if the first has its prompt up, the second
        // stops at the flag in runQuickSignIn().
        self.runQuickSignIn(*window, true);
    });
}

void SessionLockFlow::handleLoginSubmission(const std::string& email,
                                            const std::string& password) {
    lockCoordinator().captureTransientLoginSubmission(email, password);
}

// To be called after anything that may change the answer: here that is a biometry change, a
// snapshot, an accepted offer or an edit of the credentials in Settings.
void SessionLockFlow::updateQuickSignInButtons() {
    const bool show = lockCoordinator().shouldShowQuickSignInButton();
    const BiometryKind biometry = authenticator_.availableBiometry();
    windows_.forEach(
        [&](BrowserWindowController& window) { window.setQuickSignInButton(show, biometry); });
}

void SessionLockFlow::runQuickSignIn(BrowserWindowController& window, bool isAutomatic) {
    if (isPromptingBiometrics_) return;
    // Just the email is read at this point, to name the login in the prompt; the password is
    // loaded in finishQuickSignIn(), after the check has passed.
    const auto savedEmail = credentialStore_.savedEmail();
    if (!savedEmail) {
        window.downloadToast().present(DownloadNotice::failed("No saved login found in " +
                                                              std::string(DesktopWords::keyring) +
                                                              ". Set one up in Settings."));
        return;
    }
    // Marked once a prompt is certain to follow, so an attempt that stopped for want of a saved
    // login does not count. A press of the button is not marked.
    if (isAutomatic) lockCoordinator().markAutoFillAttempted();
    isPromptingBiometrics_ = true;
    authenticator_.authenticate(UserCheck::signIn(*savedEmail),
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

// Cancelling is a choice, so it ends without a toast and without marking a failure. The failures
// that are marked are a failed check, an unreadable keyring and a page that could not be filled.
void SessionLockFlow::finishQuickSignIn(BrowserWindowController& window,
                                        const BiometricAuthOutcome& outcome) {
    SessionLockCoordinator& coordinator = lockCoordinator();
    if (outcome.kind == BiometricAuthOutcome::Kind::cancelled) return;
    if (outcome.kind == BiometricAuthOutcome::Kind::failed) {
        coordinator.markAutoFillFailed();
        window.downloadToast().present(DownloadNotice::failed(outcome.message));
        return;
    }
    // Three results are possible: an error, an empty optional when nothing is stored, or the
    // login. The error has to be ruled out first, because std::get throws when the variant holds
    // the other type.
    const CredentialLoadResult loaded = credentialStore_.load();
    if (const auto* error = std::get_if<KeychainStoreError>(&loaded)) {
        coordinator.markAutoFillFailed();
        window.downloadToast().present(DownloadNotice::failed(error->text()));
        return;
    }
    const auto& login = std::get<std::optional<StoredCredentials>>(loaded);
    if (!login) {
        window.downloadToast().present(DownloadNotice::failed(
            "Saved login was not found in " + std::string(DesktopWords::keyring) + "."));
        return;
    }
    // The page reports back later. Success needs no message; on failure the coordinator is told
    // even if the window has closed, and the toast is shown if it is still there.
    window.executeQuickSignInFill(
        login->email, login->password,
        [weakSelf = weak_from_this(), weakWindow = window.weak_from_this()](bool filled) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (filled || !self) return;
            self->lockCoordinator().markAutoFillFailed();
            if (window) {
                window->downloadToast().present(DownloadNotice::failed(
                    "Couldn't find the sign-in fields. Please enter your details manually."));
            }
        });
}

// If the login could not be kept, the error toast is all that happens: the buttons stay as they
// were and onQuickSignInOfferAccepted is not called.
void SessionLockFlow::acceptQuickSignInOffer(BrowserWindowController& window) {
    if (const auto error = lockCoordinator().acceptPendingOffer()) {
        window.downloadToast().present(DownloadNotice::failed(error->text()));
        return;
    }
    updateQuickSignInButtons();
    if (onQuickSignInOfferAccepted) onQuickSignInOfferAccepted();
    refreshSettingsWindow();
    window.downloadToast().present(DownloadNotice::info(
        std::string(biometry_kind::displayName(authenticator_.availableBiometry())) +
        " Quick Sign-In enabled"));
}

void SessionLockFlow::dismissQuickSignInOffer(bool permanently) {
    lockCoordinator().dismissPendingOffer(permanently);
}

void SessionLockFlow::openSettings() {
    // Built on the first opening and then reused, so the callbacks below are connected once.
    if (!settingsController_) {
        settingsController_ =
            std::make_unique<SettingsWindowController>(settings_, credentialStore_, authenticator_);
        application_->add_window(settingsController_->window());
        settingsController_->onToolbarVisibilityChanged = [this](bool visible) {
            windows_.forEach(
                [visible](BrowserWindowController& window) { window.setToolbarVisible(visible); });
        };
        settingsController_->onCredentialsChanged = [this] { updateQuickSignInButtons(); };
        // The outer callback is looked up at the moment of the request, so it may be set or
        // replaced after this window was built, and an unset one is ignored. The downloads folder
        // request works the same way.
        settingsController_->onClearCacheRequested = [this] {
            if (onClearWebsiteCacheRequested) onClearWebsiteCacheRequested();
        };
        settingsController_->onLockNowRequested = [this] { lockNow(); };
        settingsController_->onOpenDownloadsFolderRequested = [this] {
            if (onOpenDownloadsFolderRequested) onOpenDownloadsFolderRequested();
        };
    }
    settingsController_->show();
}

// Does nothing until openSettings() has built the window, so the biometry callback may call it
// from the start.
void SessionLockFlow::refreshSettingsWindow() {
    if (settingsController_) settingsController_->refreshValues();
}

}  // namespace quendra
