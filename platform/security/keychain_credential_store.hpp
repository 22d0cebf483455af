#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/security/credential_storing.hpp"

namespace quendra {

// The saved Quick Sign-In login in the desktop's secret store (Secret Service over
// libsecret: GNOME Keyring, KWallet). One item per service, found by its `service` and
// `account` attributes; the e-mail sits in the clear in a `description` attribute so it
// can be read without unlocking the secret. Calls are synchronous, on the main thread.
class KeychainCredentialStore final : public CredentialStoring {
  public:
    static constexpr std::string_view account = "primary-adviser-login";
    static constexpr std::string_view label = "Quendra Adviser Login";
    // Reported for a locked collection: it answers look-ups with "nothing" and no error,
    // which would otherwise pass for "no login saved".
    static constexpr std::int32_t collectionLockedStatus = -25308;
    // Reported when no secret service answers on the session bus.
    static constexpr std::int32_t serviceUnavailableStatus = -25291;

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit KeychainCredentialStore(std::string service,
                                     Clock clock = std::chrono::system_clock::now);

    [[nodiscard]] std::optional<KeychainStoreError> save(std::string_view email,
                                                         std::string_view password) override;
    CredentialLoadResult load() const override;
    std::optional<std::string> savedEmail() const override;
    [[nodiscard]] std::optional<KeychainStoreError> remove() override;

    const std::string& service() const { return service_; }

  private:
    std::string service_;
    Clock clock_;
};

}  // namespace quendra
