#pragma once

#include <optional>
#include <string>

namespace quendra {

// One choice of a select field. An absent id is a valid choice (for example: no client).
struct QDSelectOption {
    std::optional<std::string> id;
    std::string title;

    bool operator==(const QDSelectOption&) const = default;

    // Whether a choice's id names the same thing as the field's selection: both absent, or
    // both present and equal ignoring letter case (the page and the API spell ids
    // differently).
    static bool idsMatch(const std::optional<std::string>& a, const std::optional<std::string>& b);
};

}  // namespace quendra
