#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quendra::demo {

// The one test adviser of the demo and the bearer tokens issued to it. A token stays valid
// until it is refreshed, signed out or expired; only tokens this server issued are accepted.
class AdviserSessions {
public:
    static constexpr std::string_view adviserName = "Sam Lind";
    static constexpr std::string_view adviserEmail = "adviser@quendra.test";

    explicit AdviserSessions(std::string password) : password_(std::move(password)) {}

    // A new token when the e-mail (any letter case, blanks around it ignored) and the
    // password are the adviser's.
    std::optional<std::string> signIn(std::string_view email, std::string_view password);
    // A new token without the password, for a start page that signs the adviser in by
    // itself where tests cannot type.
    std::string signInWithoutPassword() { return issue(); }
    // The token of an "Authorization: Bearer <token>" header when this server issued it
    // and it is still valid.
    std::optional<std::string> validToken(const char* authorization) const;
    // Replaces a valid token by a new one; the old one stops working.
    std::optional<std::string> refresh(const char* authorization);
    void signOut(const char* authorization);
    void expireAll() { valid_.clear(); }

    const std::optional<std::string>& lastIssued() const { return lastIssued_; }

private:
    std::string issue();

    std::string password_;
    std::set<std::string> valid_;
    std::optional<std::string> lastIssued_;
};

}  // namespace quendra::demo
