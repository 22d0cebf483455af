#pragma once

#include <string>
#include <string_view>

namespace quendra::unicode_text {

// Drops leading and trailing Unicode white space, line breaks included (the White_Space
// property: tabs, newlines, no-break and ideographic spaces, line and paragraph
// separators). Invalid UTF-8 counts as text, never as space.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

// Full Unicode lower-casing in the root locale, so a code compared against a lower-case
// constant matches however the page spelled it.
std::string lowercased(std::string_view text);

// Equality under Unicode case folding (ada@Example.com matches ADA@example.COM).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quendra::unicode_text
