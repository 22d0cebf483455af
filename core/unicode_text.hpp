#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text helpers. "White space" is Unicode's White_Space property: spaces of every
// width, tabs, and every line and paragraph separator.
namespace quendra::unicode_text {

// The text without white space at either end.
std::string trimmed(std::string_view text);
// Same, in place; costs nothing when there is nothing to trim.
void trim(std::string& text);
bool isBlank(std::string_view text);
// Maximal runs of characters that are not white space.
std::size_t wordCount(std::string_view text);

}  // namespace quendra::unicode_text
