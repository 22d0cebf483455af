#include "core/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quendra {
namespace {

TEST(UnicodeTextTest, TrimsUnicodeSpaceAndLineBreaksAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"  two  words\n", "two  words"},
        // No-break space, em space, line and paragraph separators, next line, ideographic space.
        {"\u00A0\u2003\u2028x y\u2029\u0085\u3000", "x y"},
        {"\u00E9t\u00E9", "\u00E9t\u00E9"},
        // A zero-width space is a format character, not white space.
        {"\u200Bx\u200B", "\u200Bx\u200B"},
        // Broken UTF-8 is text: it is kept and never taken for space.
        {" \xC3 ", "\xC3"},
        {"\xE2\x80 x", "\xE2\x80 x"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(unicode_text::trimmed(input), expected) << input;
    }
}

}  // namespace
}  // namespace quendra
