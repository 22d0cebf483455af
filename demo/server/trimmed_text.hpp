#pragma once

#include <string_view>

namespace quendra::demo {

// The text without blanks, tabs and line breaks at either end.
inline std::string_view trimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace quendra::demo
