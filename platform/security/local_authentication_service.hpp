#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/security/biometric_authenticating.hpp"
#include "platform/security/pam_password_check.hpp"
#include "platform/security/polkit_authorization.hpp"
#include "platform/security/system_bus_address.hpp"

namespace quendra {

// The desktop's own user check: polkit's agent asks for the password or a finger for the
// app's unlock action (which requires the user's own authentication). Where no agent or
// policy is there, the app asks for the password itself and PAM checks it.
class LocalAuthenticationService final : public BiometricAuthenticating {
  public:
    struct Options {
        std::string actionId;    // "<app-id>.unlock"
        std::string pamService;  // the PAM service installed with the app
        std::string pamConfDir;  // empty: the system's
        std::string busAddress = systemBusAddress;
        // "<app-id>.sign-in", whose prompt names the e-mail; empty: the unlock action.
        std::string signInActionId;
        // How long the desktop's agent may take to answer before the check ends as
        // cancelled: long enough for anyone to type a password.
        std::chrono::milliseconds answerTime = std::chrono::minutes(5);
    };
    // Shows the app's own password dialog for `reason`; answers the password, or nothing
    // when the user cancels.
    using PasswordPrompt = std::function<void(
        const std::string& reason, std::function<void(std::optional<std::string>)> answer)>;

    explicit LocalAuthenticationService(Options options);
    ~LocalAuthenticationService() override;

    PasswordPrompt onPasswordNeeded;
    // The answer to a refresh differed from what was known.
    std::function<void(BiometryKind)> onBiometryChanged;

    // What the last fingerprint query found; password only until one has answered.
    BiometryKind availableBiometry() const override { return biometry_; }
    // Asks the fingerprint daemon again without waiting for it; `done` runs once the
    // answer (or the lack of one) is known.
    void refreshBiometry(std::function<void()> done = nullptr);
    bool canAuthenticate() const override;
    void authenticate(const UserCheck& check,
                      std::function<void(BiometricAuthOutcome)> completion) override;

  private:
    void askForPassword(const std::string& reason,
                        std::function<void(BiometricAuthOutcome)> completion);

    Options options_;
    PolkitAuthorization authority_;
    PamPasswordCheck passwordCheck_;
    BiometryKind biometry_ = BiometryKind::passcodeOnly;
    std::shared_ptr<bool> alive_;
};

}  // namespace quendra
