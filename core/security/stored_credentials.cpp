#include "core/security/stored_credentials.hpp"

#include <nlohmann/json.hpp>

#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

using Clock = std::chrono::system_clock;
using Seconds = std::chrono::duration<double>;

// 2001-01-01 00:00:00 UTC, the epoch of the stored "updatedAt" numbers. Every saved item
// counts from it, so it can never change.
constexpr Clock::time_point referenceDate{std::chrono::sys_days{std::chrono::year{2001} / 1 / 1}};

std::optional<Clock::time_point> timeSinceReferenceDate(double seconds) {
    // A damaged item may hold any number; one the clock cannot represent is unreadable
    // rather than an overflow. The second of headroom absorbs rounding at the limits.
    const double lowest = Seconds(Clock::duration::min()).count() + 1;
    const double highest =
        Seconds(Clock::duration::max() - referenceDate.time_since_epoch()).count() - 1;
    if (!(seconds >= lowest && seconds <= highest)) return std::nullopt;  // NaN fails too
    // Rounded relative to the reference date, where the stored number is exact.
    return referenceDate + std::chrono::round<Clock::duration>(Seconds(seconds));
}

}  // namespace

std::optional<StoredCredentials> StoredCredentials::forSaving(std::string_view email,
                                                              std::string password,
                                                              Clock::time_point at) {
    const std::string trimmed = unicode_text::trimmed(email);
    if (trimmed.empty() || password.empty()) return std::nullopt;
    return StoredCredentials{std::string(trimmed), std::move(password), at};
}

std::optional<std::string> StoredCredentials::toJson() const {
    const nlohmann::json object = {
        {"email", email},
        {"password", password},
        {"updatedAt", Seconds(updatedAt - referenceDate).count()},
    };
    try {
        return object.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;  // invalid UTF-8 in a field
    }
}

std::optional<StoredCredentials> StoredCredentials::fromJson(std::string_view text) {
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto email = object.find("email");
    const auto password = object.find("password");
    const auto updatedAt = object.find("updatedAt");
    if (email == object.end() || !email->is_string() || password == object.end() ||
        !password->is_string() || updatedAt == object.end() || !updatedAt->is_number()) {
        return std::nullopt;
    }
    const auto at = timeSinceReferenceDate(updatedAt->get<double>());
    if (!at) return std::nullopt;
    return StoredCredentials{email->get<std::string>(), password->get<std::string>(), *at};
}

}  // namespace quendra
