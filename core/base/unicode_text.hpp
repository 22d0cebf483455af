#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
// Those runs themselves, as views into `text`.
std::vector<std::string_view> words(std::string_view text);
// The text with its first character that is not white space in title case ("élan" gives
// "Élan"); a character without a single title-case form, and everything else, stays.
std::string firstLetterCapitalised(std::string_view text);
// Appends the text with every line break (CR LF, LF or a lone CR, the breaks of WebVTT and
// Markdown) replaced by one space, so it cannot start a line of a document it is put in.
void appendSingleLine(std::string& out, std::string_view text);
// Full Unicode lower-casing in the root locale, so a code compared against a lower-case
// constant matches however the page spelled it.
std::string lowercased(std::string_view text);
// Equality under Unicode case folding (ada@Example.com matches ADA@example.COM).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quendra::unicode_text
