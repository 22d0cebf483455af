#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/security/web_auth_snapshot.hpp"

namespace quendra {

// One message from the page bridge, read from the relay's envelope. Everything a page
// sends is outside input: anything malformed, from another host, or not a known type is
// no message at all.
struct PageMessage {
    struct AuthState {
        WebAuthSnapshot snapshot;
    };
    struct AuthTokenReady {};
    struct LoginFormSubmitted {
        std::string email;
        std::string password;
    };
    struct DownloadBlob {
        std::string filename;
        std::string base64;
    };
    struct Print {};
    struct ApiResponse {
        std::string requestId;
        bool ok = false;
        int status = 0;
        std::optional<nlohmann::json> body;  // a string-keyed object
        std::optional<std::string> message;
    };
    using Case = std::variant<AuthState, AuthTokenReady, LoginFormSubmitted, DownloadBlob, Print,
                              ApiResponse>;

    // Bodies nested deeper than this are dropped unread.
    static constexpr int maxDepth = 64;

    // `envelope` is the relay's JSON text {"origin": <the top frame's origin>, "message":
    // <the bridge's object>}. Only messages whose origin's host, lower-cased, is
    // `adviserHost` are read.
    static std::optional<Case> fromEnvelope(std::string_view envelope,
                                            std::string_view adviserHost);
};

}  // namespace quendra
