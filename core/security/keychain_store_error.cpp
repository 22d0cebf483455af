/*
 * Builds credential store errors that carry a status code, and turns each kind of error into the
 * sentence shown to the user.
 */
#include "core/security/keychain_store_error.hpp"

#include "core/configuration/desktop_words.hpp"

namespace quendra {

KeychainStoreError KeychainStoreError::osStatus(std::int32_t status,
                                                std::optional<std::string> platformMessage) {
    return {Kind::osStatus, status, std::move(platformMessage)};
}

std::string KeychainStoreError::text() const {
    switch (kind) {
        case Kind::osStatus:
            // A missing or empty platform message falls back to the number, so status -5 without
            // one ends in "error: code -5".
            return std::string(DesktopWords::keyringShort) + " error: " +
                   (platformMessage && !platformMessage->empty()
                        ? *platformMessage
                        : "code " + std::to_string(status));
        case Kind::encodingFailed:
            return "Could not encode login details for " + std::string(DesktopWords::keyring) + ".";
        case Kind::decodingFailed:
            return "Saved login details in " + std::string(DesktopWords::keyring) +
                   " could not be read.";
    }
    // Reached only when kind holds a value outside its enumerators, since each case above returns.
    return {};
}

}  // namespace quendra
