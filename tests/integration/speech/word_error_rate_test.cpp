/*
 * Checks wordErrorRate, which divides the word edits by the number of words in its first argument.
 */
#include "tests/support/word_error_rate.hpp"

#include <gtest/gtest.h>

namespace quendra::testing {
namespace {

TEST(WordErrorRateTest, CountsSubstitutionsInsertionsAndDeletionsOverTheReference) {
    EXPECT_EQ(wordErrorRate("Hello, world.", "hello world"), 0.0);
    EXPECT_EQ(wordErrorRate("the last three months", "the last three months'"), 0.0);
    EXPECT_EQ(wordErrorRate("don't stop", "dont stop"), 0.5);
    EXPECT_EQ(wordErrorRate("a b c d", "a x c d"), 0.25);
    EXPECT_EQ(wordErrorRate("a b c d", "a b c d e"), 0.25);
    EXPECT_EQ(wordErrorRate("a b c d", "a c d"), 0.25);
    EXPECT_EQ(wordErrorRate("a b", ""), 1.0);
    // Two substitutions and two insertions over two reference words give 4 / 2, so the rate can
    // pass 1.
    EXPECT_EQ(wordErrorRate("a b", "c d e f"), 2.0);
}

}  // namespace
}  // namespace quendra::testing
