#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The saved Quick Sign-In login, kept as the secret store item's secret data.
struct StoredCredentials {
    std::string email;     // trimmed of white space and newlines
    std::string password;  // exactly as typed
    std::chrono::system_clock::time_point updatedAt;

    // The record a save writes at `at`: the e-mail trimmed, the password untouched.
    // Absent when the trimmed e-mail or the password is empty; nothing is worth storing.
    static std::optional<StoredCredentials> forSaving(std::string_view email, std::string password,
                                                      std::chrono::system_clock::time_point at);

    // {"email": "...", "password": "...", "updatedAt": seconds since 2001-01-01 00:00:00 UTC}.
    // Absent when a field is not valid UTF-8, which JSON cannot carry.
    std::optional<std::string> toJson() const;
    // Absent unless the text is a JSON object whose "email" and "password" are strings
    // and whose "updatedAt" is a number of seconds a time point can hold.
    static std::optional<StoredCredentials> fromJson(std::string_view text);

    friend bool operator==(const StoredCredentials&, const StoredCredentials&) = default;
};

}  // namespace quendra
