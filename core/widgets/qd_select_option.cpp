/*
 * Compares two optional ids by settling the absent cases first, so both are dereferenced only when
 * present.
 */
#include "core/widgets/qd_select_option.hpp"

#include "core/base/unicode_text.hpp"

namespace quendra {

bool QDSelectOption::idsMatch(const std::optional<std::string>& a,
                              const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return unicode_text::equalIgnoringCase(*a, *b);
}

}  // namespace quendra
