/*
 * Looks up the display name, check phrase and symbol name of a biometry kind in one constant
 * table, through a shared row lookup.
 */
#include "core/security/biometry_kind.hpp"

#include <array>
#include <cstddef>

#include "core/configuration/desktop_words.hpp"

namespace quendra::biometry_kind {
namespace {

struct Row {
    std::string_view displayName;
    std::string_view checkPhrase;
    std::string_view symbolName;
};

// In the order of the kinds.
constexpr std::array<Row, 2> rows{{
    {DesktopWords::fingerprint, DesktopWords::fingerprintCheck, "touchid"},
    {DesktopWords::password, DesktopWords::passwordCheck, "lock.shield"},
}};

// The enum's value is the row index, unchecked: passcodeOnly is 1 and gives "lock.shield".
// Reordering or adding kinds means changing the rows to match.
const Row& rowOf(BiometryKind kind) { return rows[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view displayName(BiometryKind kind) { return rowOf(kind).displayName; }
std::string_view checkPhrase(BiometryKind kind) { return rowOf(kind).checkPhrase; }
std::string_view sfSymbolName(BiometryKind kind) { return rowOf(kind).symbolName; }

}  // namespace quendra::biometry_kind
