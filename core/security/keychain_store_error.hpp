#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quendra {

// Why the credential store could not do what it was asked. Callers show `text()` as is.
struct KeychainStoreError {
    enum class Kind { osStatus, encodingFailed, decodingFailed };

    static KeychainStoreError osStatus(std::int32_t status,
                                       std::optional<std::string> platformMessage = std::nullopt);
    static KeychainStoreError encodingFailed() { return {Kind::encodingFailed, 0, std::nullopt}; }
    static KeychainStoreError decodingFailed() { return {Kind::decodingFailed, 0, std::nullopt}; }

    std::string text() const;

    Kind kind;
    // For osStatus: the secret store's status code, and its own description of that code
    // when it has one (absent or empty: the code is shown instead).
    std::int32_t status;
    std::optional<std::string> platformMessage;

    // The description is presentation only: two errors with the same code are the same error.
    friend bool operator==(const KeychainStoreError& a, const KeychainStoreError& b) {
        return a.kind == b.kind && a.status == b.status;
    }
};

}  // namespace quendra
