#pragma once

#include <optional>
#include <string>

namespace quendra {

// What the web application last reported about its sign-in state. Immutable once built.
class WebAuthSnapshot {
  public:
    // Without an explicit client group, the group is read from `path`, so a snapshot of a
    // client's page always names that client.
    WebAuthSnapshot(bool isAuthenticated, std::optional<std::string> userName,
                    std::optional<std::string> userEmail, std::optional<std::string> logoutReason,
                    std::string path, bool isDark,
                    std::optional<std::string> activeClientGroupId = std::nullopt);

    bool isAuthenticated() const { return isAuthenticated_; }
    const std::optional<std::string>& userName() const { return userName_; }
    const std::optional<std::string>& userEmail() const { return userEmail_; }
    // A short code such as "manual" or "session_revoked".
    const std::optional<std::string>& logoutReason() const { return logoutReason_; }
    const std::string& path() const { return path_; }
    bool isDark() const { return isDark_; }
    const std::optional<std::string>& activeClientGroupId() const { return activeClientGroupId_; }

    // Only "/login" and "/login/", in any letter case: a query string or a further segment
    // is some other page.
    bool isOnLoginRoute() const;

    friend bool operator==(const WebAuthSnapshot&, const WebAuthSnapshot&) = default;

  private:
    bool isAuthenticated_;
    std::optional<std::string> userName_;
    std::optional<std::string> userEmail_;
    std::optional<std::string> logoutReason_;
    std::string path_;
    bool isDark_;
    std::optional<std::string> activeClientGroupId_;
};

}  // namespace quendra
