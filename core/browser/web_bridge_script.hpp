#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/url.hpp"

namespace quendra {

// The two scripts injected into the web application's pages, and the script calls that
// native code evaluates there. Every value placed in a script text is encoded as a
// JavaScript literal that cannot end its argument or the script, whatever it contains.
struct WebBridgeScript {
    WebBridgeScript() = delete;

    // The handler is registered in the app's own script world, which the page cannot see;
    // the relay script of that world posts to it.
    static constexpr std::string_view messageHandlerName = "quendra";
    static constexpr std::string_view relayWorldName = "quendra-relay";
    // The document event that carries the bridge's messages to the relay.
    static constexpr std::string_view relayEventName = "quendra:bridge-message";
    static constexpr std::string_view clearSelectionCall =
        "window.getSelection && window.getSelection().removeAllRanges();";

    // The deployment values fixed into both scripts.
    struct Configuration {
        // Only pages on this host (lower case) install the bridge.
        std::string adviserHost;
        // Where API requests go until the page's own traffic names another API origin.
        std::string defaultApiOrigin;
        // HTTPS "api…" hosts directly under this domain count as API origins; when empty,
        // only defaultApiOrigin does.
        std::string apiHostDomain;
    };
    // The values AppConfig holds.
    static Configuration configuration();
    // ECMAScript source of the expression, used case-insensitively, that a whole origin
    // must match to count as an API origin.
    static std::string apiOriginPattern(const Configuration& configuration);

    // Injected at document start: bearer-token and API-origin watcher, API transport.
    static const std::string& earlyBridgeSource();
    static std::string earlyBridgeSource(const Configuration& configuration);
    // Injected at document end: sign-in state, login capture and filler, print, blobs.
    static const std::string& bridgeSource();
    static std::string bridgeSource(const Configuration& configuration);

    // Injected at document start into the top frame, in the relay world.
    static const std::string& relaySource();

    // Any value can be passed: invalid UTF-8 reaches the page as U+FFFD, every other value
    // arrives unchanged.
    static std::string fillLoginCall(std::string_view email, std::string_view password);
    // The fill call carries the saved password, so it may run only in the web
    // application's own login page (by host, as the bridge trusts pages).
    static bool mayFillLoginAt(const Url& pageURL);
    // The fill call's answer as JSON text: only an object whose "ok" member is the boolean
    // false says the form was not filled; any other answer counts as filled.
    static bool fillLoginSucceeded(std::string_view resultJSON);
    // `bodyJSON`, when given, must be one JSON value nested at most maxBodyDepth deep; it
    // reaches the page as the same value. None when it is not.
    static std::optional<std::string> apiRequestCall(std::string_view requestId,
                                                     std::string_view method, std::string_view path,
                                                     std::optional<std::string_view> bodyJSON);
    static constexpr int maxBodyDepth = 512;
};

}  // namespace quendra
