#include "core/meeting/transcript_sentence.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace quendra {
namespace {

constexpr std::pair<std::string_view, std::string_view> recognisedToSentence[] = {
    {"i think so", "I think so."},
    {"so i'm here", "So I'm here."},
    {"i'll go if i've time and i'd like to", "I'll go if I've time and I'd like to."},
    {"so i\u2019m here", "So I\u2019m here."},
    {"is it ok?", "Is it ok?"},
    {"well done!", "Well done!"},
    {"that is all.", "That is all."},
    {"am i.", "Am I."},
    {"so am i, really", "So am I, really."},
    // Words that hold an i, or start like the pronoun, are other words.
    {"it is ii or hi", "It is ii or hi."},
    {"i.e the rest", "I.e the rest."},
    {"that is i.e", "That is i.e."},
    {"it was i' then", "It was i' then."},
    {"we im iv id", "We im iv id."},
    {"so i'mm i'l i' i'M", "So i'mm i'l i' i'M."},
    {"pi is ice", "Pi is ice."},
    // White space stays where it is, the full stop goes after the last word.
    {"  i think so", "  I think so."},
    {"\u00a0so\ti\u3000agree \n", "\u00a0So\tI\u3000agree. \n"},
    {"\u00e9lan", "\u00c9lan."},
    {"\u01c6emal", "\u01c5emal."},  // the digraph takes its title case, not its capital
    {"\u00fcber i", "\u00dcber I."},
    {"3 things", "3 things."},
    {"I think So", "I think So."},
    {"McDonald's", "McDonald's."},
    {"x", "X."},
    {"", ""},
    {"   ", "   "},
    {"\n\u2028", "\n\u2028"},
};

TEST(TranscriptSentenceTest, RecognisedTextReadsAsASentenceWithItsWordsUnchanged) {
    for (const auto& [recognised, sentence] : recognisedToSentence)
        EXPECT_EQ(TranscriptSentence::fromRecognised(recognised), sentence) << recognised;
}

TEST(TranscriptSentenceTest, ASentenceIsLeftAsItIs) {
    for (const auto& [recognised, sentence] : recognisedToSentence)
        EXPECT_EQ(TranscriptSentence::fromRecognised(sentence), sentence) << sentence;
}

TEST(TranscriptSentenceTest, BytesThatAreNotUtf8StayAsTheyAre) {
    EXPECT_EQ(TranscriptSentence::fromRecognised("\xff i"), "\xff I.");
    EXPECT_EQ(TranscriptSentence::fromRecognised("ok \xc3"), "Ok \xc3.");
}

}  // namespace
}  // namespace quendra
