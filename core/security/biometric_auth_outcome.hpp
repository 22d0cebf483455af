#pragma once

#include <string>

namespace quendra {

// The result of one presence check; a failure's message is shown to the Adviser unchanged.
struct BiometricAuthOutcome {
    enum class Kind { authenticated, failed, cancelled };

    static BiometricAuthOutcome authenticated() { return {Kind::authenticated, {}}; }
    static BiometricAuthOutcome failed(std::string message) {
        return {Kind::failed, std::move(message)};
    }
    static BiometricAuthOutcome cancelled() { return {Kind::cancelled, {}}; }

    Kind kind;
    std::string message;

    friend bool operator==(const BiometricAuthOutcome&, const BiometricAuthOutcome&) = default;
};

}  // namespace quendra
