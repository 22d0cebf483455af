/*
 * Signs the demo's adviser in and keeps the set of tokens that are currently accepted. Sign-in and
 * refresh end in issue(), which makes a token, adds it to the set and remembers it as the last
 * one. refresh and signOut first pass the header through validToken, so a token outside the set
 * changes nothing.
 */
#include "adviser_sessions.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <stdexcept>

#include "trimmed_text.hpp"

namespace quendra::demo {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Compares every byte whatever the first difference, so the time taken says nothing about
// how much of a guessed password was right.
bool sameSecret(std::string_view a, std::string_view b) {
    // Unequal lengths count as a difference from the start; otherwise "abc" would match a longer
    // secret beginning with it, since the loop ends with a.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    }
    return difference == 0;
}

}  // namespace

std::optional<std::string> AdviserSessions::signIn(std::string_view email,
                                                   std::string_view password) {
    const bool matches =
        equalsIgnoringCase(trimmedText(email), adviserEmail) && sameSecret(password, password_);
    // Two empty passwords compare equal, so an empty password_ has to be refused separately.
    if (!matches || password_.empty()) return std::nullopt;
    return issue();
}

std::optional<std::string> AdviserSessions::validToken(const char* authorization) const {
    if (!authorization) return std::nullopt;
    const std::string_view value = trimmedText(authorization);
    constexpr std::string_view scheme = "Bearer ";
    // The 7 is the length of the scheme with its blank; a value no longer than that holds no
    // token.
    if (value.size() <= scheme.size() || !equalsIgnoringCase(value.substr(0, 7), scheme)) {
        return std::nullopt;
    }
    const std::string token(trimmedText(value.substr(scheme.size())));
    if (!valid_.contains(token)) return std::nullopt;
    return token;
}

std::optional<std::string> AdviserSessions::refresh(const char* authorization) {
    const auto token = validToken(authorization);
    if (!token) return std::nullopt;
    valid_.erase(*token);
    return issue();
}

void AdviserSessions::signOut(const char* authorization) {
    if (const auto token = validToken(authorization)) valid_.erase(*token);
}

std::string AdviserSessions::issue() {
    std::array<unsigned char, 24> bytes{};
    // A short read throws too, so no token is built from bytes left at zero.
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("no random bytes for a session token");
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string token = "qd-demo-";
    for (const unsigned char byte : bytes) {
        // High half first: 0xa3 adds "a3", so 24 bytes give 48 digits after the prefix.
        token += digits[byte >> 4];
        token += digits[byte & 0x0f];
    }
    valid_.insert(token);
    lastIssued_ = token;
    return token;
}

}  // namespace quendra::demo
