#pragma once

#include <string_view>

namespace quendra {

// What the computer offers to prove the Adviser is present, for labels and icons.
enum class BiometryKind { touchID, opticID, faceID, passcodeOnly };

namespace biometry_kind {

std::string_view displayName(BiometryKind kind);
// The symbol name of the kind; the UI maps it to a desktop icon.
std::string_view sfSymbolName(BiometryKind kind);

}  // namespace biometry_kind
}  // namespace quendra
