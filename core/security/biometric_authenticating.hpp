#pragma once

#include <functional>
#include <string>

#include "core/security/biometric_auth_outcome.hpp"
#include "core/security/biometry_kind.hpp"
#include "core/security/user_check.hpp"

namespace quendra {

// Proves the Adviser is at the computer, with the desktop's own user check.
class BiometricAuthenticating {
  public:
    virtual ~BiometricAuthenticating() = default;

    virtual BiometryKind availableBiometry() const = 0;
    virtual bool canAuthenticate() const = 0;
    // The prompt says what the check is for. The completion runs exactly once, on the
    // main thread, and never before this call returns.
    virtual void authenticate(const UserCheck& check,
                              std::function<void(BiometricAuthOutcome)> completion) = 0;
};

}  // namespace quendra
