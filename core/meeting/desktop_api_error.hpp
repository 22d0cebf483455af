#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// A failure of the desktop API client. Callers show `message` unchanged, so every message
// is written for the Adviser.
struct DesktopApiError {
    static constexpr std::string_view quendraDomain = "Quendra";

    DesktopApiError(int code, std::string message);

    // The upload body could not be serialised.
    static DesktopApiError payloadNotPrepared();
    // The page call that would carry a request could not be built.
    static DesktopApiError requestNotEncoded();
    // The server answered 404: it does not have the upload endpoint yet.
    static DesktopApiError uploadEndpointMissing();
    // Any other failed upload: the server's message, else the transport's, else the status.
    static DesktopApiError uploadFailed(int status, const std::string* serverMessage,
                                        const std::optional<std::string>& transportMessage);

    friend bool operator==(const DesktopApiError&, const DesktopApiError&) = default;

    std::string domain;
    int code;
    std::string message;
};

}  // namespace quendra
