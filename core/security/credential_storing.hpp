#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/security/keychain_store_error.hpp"
#include "core/security/stored_credentials.hpp"

namespace quendra {

// What `load` answers: the saved login, nothing saved (std::nullopt), or the store's error.
using CredentialLoadResult = std::variant<std::optional<StoredCredentials>, KeychainStoreError>;

// The one saved Quick Sign-In login. Every call is synchronous and made on the main thread.
class CredentialStoring {
  public:
    virtual ~CredentialStoring() = default;

    // Replaces the saved login with this one, stamped with the current time. Fails with
    // encodingFailed when the trimmed e-mail or the password is empty, leaving any saved
    // login alone. Answers the error, or nothing on success.
    [[nodiscard]] virtual std::optional<KeychainStoreError> save(std::string_view email,
                                                                 std::string_view password) = 0;
    // Reads the secret; an unreadable item fails with decodingFailed.
    virtual CredentialLoadResult load() const = 0;
    // The saved e-mail from the item's non-secret description, without touching the
    // secret, so it may run whenever a button is shown or hidden. Never fails: any
    // problem, or an empty description, answers nothing.
    virtual std::optional<std::string> savedEmail() const = 0;
    bool hasCredentials() const { return savedEmail().has_value(); }
    // Deletes the saved login; deleting when nothing is saved succeeds.
    [[nodiscard]] virtual std::optional<KeychainStoreError> remove() = 0;
};

}  // namespace quendra
