/*
 * Builds the client's errors, pairing a code with a text ready to show; upload failures carry the
 * HTTP status as their code, and the constructor gives them all the same domain.
 */
#include "core/meeting/desktop_api_error.hpp"

#include <utility>

namespace quendra {

DesktopApiError::DesktopApiError(int code, std::string message)
    : domain(quendraDomain), code(code), message(std::move(message)) {}

// The code -1 cannot be mistaken for an HTTP status.
DesktopApiError DesktopApiError::payloadNotPrepared() {
    return {-1, "Could not prepare upload payload."};
}

DesktopApiError DesktopApiError::requestNotEncoded() {
    return {0, "Could not encode API request."};
}

DesktopApiError DesktopApiError::uploadEndpointMissing() {
    return {404,
            "Quendra server needs the Phase 2 update deployed before 1-click upload is live. You "
            "can still use Copy All or Save .vtt / .md right now."};
}

DesktopApiError DesktopApiError::uploadFailed(int status, const std::string* serverMessage,
                                              const std::optional<std::string>& transportMessage) {
    // Presence decides, not content: an empty server message still outranks the transport's.
    if (serverMessage != nullptr) return {status, *serverMessage};
    if (transportMessage) return {status, *transportMessage};
    return {status, "Could not upload meeting (HTTP " + std::to_string(status) + ")."};
}

}  // namespace quendra
