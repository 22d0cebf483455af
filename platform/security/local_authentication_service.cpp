/*
 * Checks that the person at the desktop is the user, first through polkit and, only when polkit is
 * unavailable, through the app's password dialog and PAM. authenticate() starts the check,
 * askForPassword() takes over for the fallback, and the result reaches the caller as a
 * BiometricAuthOutcome. Separately, refreshBiometry() updates the known biometry kind from the
 * fingerprint query. Callbacks that use the service hold a weak reference to alive_ and, once the
 * service is gone, return without running the caller's callback.
 */
#include "platform/security/local_authentication_service.hpp"

#include <glibmm/main.h>

#include "core/configuration/desktop_words.hpp"
#include "platform/security/fingerprint_enrollment.hpp"

namespace quendra {
namespace {

constexpr const char* kFailed = "Authentication failed.";

// Outcomes always arrive later on the main loop, even when known at once.
void deliverLater(std::function<void(BiometricAuthOutcome)> completion,
                  BiometricAuthOutcome outcome) {
    // The slot owns completion and outcome, so both outlive the caller's frame.
    Glib::signal_idle().connect_once([completion = std::move(completion),
                                      outcome = std::move(outcome)] { completion(outcome); });
}

}  // namespace

LocalAuthenticationService::LocalAuthenticationService(Options options)
    : options_(std::move(options)),
      authority_(options_.busAddress, options_.answerTime),
      passwordCheck_(options_.pamService, options_.pamConfDir),
      alive_(std::make_shared<bool>(true)) {}

LocalAuthenticationService::~LocalAuthenticationService() {
    *alive_ = false;
}

void LocalAuthenticationService::refreshBiometry(std::function<void()> done) {
    std::weak_ptr<bool> alive = alive_;
    queryEnrolledFingerprint(options_.busAddress, [this, alive, done = std::move(done)](
                                                      bool enrolled) {
        // alive_ is the only strong reference, so it expires with the service; this test must come
        // before any use of this.
        if (alive.expired()) return;
        const BiometryKind kind = enrolled ? BiometryKind::touchID : BiometryKind::passcodeOnly;
        // biometry_ starts as passcodeOnly, so a first answer of "not enrolled" is no change and
        // runs only done.
        const bool changed = kind != biometry_;
        biometry_ = kind;
        if (changed && onBiometryChanged) onBiometryChanged(kind);
        if (done) done();
    });
}

bool LocalAuthenticationService::canAuthenticate() const {
    // The app's own password dialog stands behind polkit, so a check can always be made
    // once the dialog is there.
    return static_cast<bool>(onPasswordNeeded);
}

void LocalAuthenticationService::authenticate(
    const UserCheck& check, std::function<void(BiometricAuthOutcome)> completion) {
    std::weak_ptr<bool> alive = alive_;
    const bool signIn = check.purpose == UserCheck::Purpose::signIn;
    // A sign-in with an empty signInActionId falls back to actionId, which the other purposes use
    // in any case.
    const std::string& action =
        signIn && !options_.signInActionId.empty() ? options_.signInActionId : options_.actionId;
    // The sign-in action's message names the e-mail through this detail.
    PolkitAuthorization::Details details;
    if (signIn) details.emplace("email", check.email);
    // The reason is taken now because check is only a reference and may be gone when the answer
    // arrives.
    authority_.check(action, details, [this, alive, reason = check.reason(),
                                       completion = std::move(completion)](
                                          PolkitAuthorization::Result result) mutable {
        if (alive.expired()) return;
        switch (result.answer) {
            case PolkitAuthorization::Answer::authorized:
                return completion(BiometricAuthOutcome::authenticated());
            case PolkitAuthorization::Answer::dismissed:
                return completion(BiometricAuthOutcome::cancelled());
            case PolkitAuthorization::Answer::notAuthorized:
                return completion(BiometricAuthOutcome::failed(kFailed));
            // The only answer that leads to the password dialog; a refusal or a dismissal by
            // polkit ends the check.
            case PolkitAuthorization::Answer::unavailable:
                return askForPassword(reason, std::move(completion));
        }
    });
}

void LocalAuthenticationService::askForPassword(
    const std::string& reason, std::function<void(BiometricAuthOutcome)> completion) {
    if (!onPasswordNeeded) {
        return deliverLater(
            std::move(completion),
            BiometricAuthOutcome::failed(std::string(DesktopWords::desktopAuthentication) +
                                         " is unavailable."));
    }
    std::weak_ptr<bool> alive = alive_;
    onPasswordNeeded(reason, [this, alive, completion = std::move(completion)](
                                 std::optional<std::string> password) mutable {
        if (alive.expired()) return;
        if (!password) {
            // Put off to the main loop so that the completion does not run inside the dialog's own
            // answer call.
            return deliverLater(std::move(completion), BiometricAuthOutcome::cancelled());
        }
        // The inner callback needs no alive test: passwordCheck_ is a member and drops its answer
        // once it is destroyed with the service.
        passwordCheck_.check(std::move(*password), [completion = std::move(completion)](
                                                       std::optional<std::string> failure) {
            completion(failure ? BiometricAuthOutcome::failed(*failure)
                               : BiometricAuthOutcome::authenticated());
        });
    });
}

}  // namespace quendra
