/*
 * Holds what the web page reported about its sign-in state, and derives the active client from the
 * path when none is given.
 */
#include "core/security/web_auth_snapshot.hpp"

#include "core/base/unicode_text.hpp"
#include "core/security/client_route_parser.hpp"

namespace quendra {

// The fallback reads path_ because the path argument has been moved from by then, so path_ must
// stay declared before activeClientGroupId_. An id that is present but empty still counts as
// given.
WebAuthSnapshot::WebAuthSnapshot(bool isAuthenticated, std::optional<std::string> userName,
                                 std::optional<std::string> userEmail,
                                 std::optional<std::string> logoutReason, std::string path,
                                 bool isDark, std::optional<std::string> activeClientGroupId)
    : isAuthenticated_(isAuthenticated),
      userName_(std::move(userName)),
      userEmail_(std::move(userEmail)),
      logoutReason_(std::move(logoutReason)),
      path_(std::move(path)),
      isDark_(isDark),
      activeClientGroupId_(activeClientGroupId ? std::move(activeClientGroupId)
                                               : ClientRouteParser::extractClientGroupId(path_)) {}

// Compares the whole path: "/Login/" matches, "/login/reset" does not.
bool WebAuthSnapshot::isOnLoginRoute() const {
    const std::string lower = unicode_text::lowercased(path_);
    return lower == "/login" || lower == "/login/";
}

}  // namespace quendra
