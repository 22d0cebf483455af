#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quendra {

// When the session lock engages by itself.
enum class AutoLockPolicy { onReopenAndWake, after15Minutes, after30Minutes, after60Minutes, manualOnly };

namespace auto_lock_policy {

// In the order the settings window lists them.
inline constexpr std::array allCases{AutoLockPolicy::onReopenAndWake, AutoLockPolicy::after15Minutes,
                                     AutoLockPolicy::after30Minutes, AutoLockPolicy::after60Minutes,
                                     AutoLockPolicy::manualOnly};

// Exactly the five raw values, case-sensitive and untrimmed; anything else is no policy.
std::optional<AutoLockPolicy> fromRawValue(std::string_view raw);
std::string_view rawValue(AutoLockPolicy policy);
// Kept for the whole run and ended by a null character, as lists of C strings need.
std::string_view displayTitle(AutoLockPolicy policy);
// Seconds away before the lock engages; present only for the timed policies.
std::optional<double> awayTimeoutSeconds(AutoLockPolicy policy);

}  // namespace auto_lock_policy
}  // namespace quendra
