#include "core/base/unicode_text.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

TEST(UnicodeTextTest, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  ada@example.com\t\n", "ada@example.com"},
        {"\u00a0\u3000ada\u2028\u0085", "ada"},
        {"a  b", "a  b"},
        {" \r\n\t\u2029 ", ""},
        {"", ""},
        {"\u200bada\u200b", "\u200bada\u200b"},  // zero-width space is not white space
        {" \xff ", "\xff"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(unicode_text::trimmed(text), trimmed) << text;
}

TEST(UnicodeTextTest, LowercasesAndComparesBeyondAscii) {
    EXPECT_EQ(unicode_text::lowercased("SESSION_REVO\u212aED"), "session_revoked");  // Kelvin sign
    EXPECT_EQ(unicode_text::lowercased("/LOGIN/Ö"), "/login/ö");
    EXPECT_TRUE(unicode_text::equalIgnoringCase("Åsa@Example.COM", "åsa@example.com"));
    EXPECT_FALSE(unicode_text::equalIgnoringCase("ada@example.com", "ada@example.co"));
}

}  // namespace
}  // namespace quendra
