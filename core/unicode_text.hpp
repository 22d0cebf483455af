#pragma once

#include <string_view>

namespace quendra::unicode_text {

// `text` without the Unicode white space and line separators at either end. Bytes that are
// not valid UTF-8 count as text, never as space.
std::string_view trimmed(std::string_view text);

}  // namespace quendra::unicode_text
