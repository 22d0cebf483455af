#pragma once

#include <string_view>

namespace quendra {

// What the desktop's user check will ask for, for labels and icons: a fingerprint when one
// is enrolled, else only the password.
enum class BiometryKind { touchID, passcodeOnly };

namespace biometry_kind {

// For titles: "Unlock with Fingerprint", "Password Sign-In".
std::string_view displayName(BiometryKind kind);
// For sentences, naming everything the check may ask for: "Require your password or
// fingerprint when reopening or waking".
std::string_view checkPhrase(BiometryKind kind);
// The symbol name of the kind; the UI maps it to a desktop icon.
std::string_view sfSymbolName(BiometryKind kind);

}  // namespace biometry_kind
}  // namespace quendra
