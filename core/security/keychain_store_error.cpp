#include "core/security/keychain_store_error.hpp"

namespace quendra {

KeychainStoreError KeychainStoreError::osStatus(std::int32_t status,
                                                std::optional<std::string> platformMessage) {
    return {Kind::osStatus, status, std::move(platformMessage)};
}

std::string KeychainStoreError::text() const {
    switch (kind) {
        case Kind::osStatus:
            return "Apple Keychain error: " + (platformMessage && !platformMessage->empty()
                                                   ? *platformMessage
                                                   : "OSStatus " + std::to_string(status));
        case Kind::encodingFailed:
            return "Could not encode login details for Apple Keychain.";
        case Kind::decodingFailed:
            return "Saved login details in Apple Keychain could not be read.";
    }
    return {};
}

}  // namespace quendra
