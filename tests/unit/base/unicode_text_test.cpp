/*
 * Tables and direct checks for the unicode_text functions: trimming, lowercasing, comparison
 * without case, capitalising and splitting into words. White space here means Unicode's, so
 * no-break and ideographic spaces count. Bytes that are not valid UTF-8 are treated as ordinary
 * text and come through unchanged.
 */
#include "core/base/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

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

TEST(UnicodeTextTest, CapitalisesOnlyTheFirstCharacterAfterWhiteSpace) {
    // Leading white space is kept and skipped over. In the \xff row the stray byte counts as the
    // first character, so the "a" after it stays small; the literal is split because the hex
    // escape would otherwise read the "a" as another digit.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ada lovelace", "Ada lovelace"},
        {" \u00a0\u00e9lan vital", " \u00a0\u00c9lan vital"},
        {"\u01c6emal", "\u01c5emal"},  // title case, not upper case
        {"\u00dfe", "\u00dfe"},        // no single title-case character: left alone
        {"\u0456", "\u0406"},
        {"Ada", "Ada"},
        {"3d", "3d"},
        {"\xff"
         "a",
         "\xff"
         "a"},
        {" \t", " \t"},
        {"", ""},
    };
    for (const auto& [text, capitalised] : cases)
        EXPECT_EQ(unicode_text::firstLetterCapitalised(text), capitalised) << text;
}

TEST(UnicodeTextTest, WordsAreTheRunsBetweenWhiteSpaceInTheTextItself) {
    const std::string_view text = "\u3000so\ti'm\u00a0here. \xff\n";
    const std::vector<std::string_view> words = unicode_text::words(text);
    EXPECT_EQ(words, (std::vector<std::string_view>{"so", "i'm", "here.", "\xff"}));
    // Indexing words[1] below needs this to hold, so the test stops here otherwise.
    ASSERT_EQ(words.size(), 4u);
    // Three bytes of U+3000, two of "so" and one tab put "i'm" at offset 6.
    EXPECT_EQ(words[1].data(), text.data() + 6) << "a view into the text, not a copy";
    EXPECT_EQ(words.size(), unicode_text::wordCount(text));
    EXPECT_TRUE(unicode_text::words(" \u2028 ").empty());
    EXPECT_TRUE(unicode_text::words("").empty());
}

}  // namespace
}  // namespace quendra
