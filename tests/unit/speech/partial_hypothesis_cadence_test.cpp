#include "core/speech/partial_hypothesis_cadence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quendra {
namespace {

constexpr double block = 0.02;  // capture hands over 20 ms at a time

// Feeds blocks up to `until` seconds of audio, as a recognition worker does, to a recogniser
// that has words from `wordsFrom` on; the times at which it was asked, in whole blocks.
std::vector<int> blocksAsked(PartialHypothesisCadence& cadence, double wordsFrom, int fromBlock,
                             int untilBlock) {
    std::vector<int> asked;
    for (int n = fromBlock; n <= untilBlock; ++n) {
        const double at = n * block;
        if (!cadence.isDue(at)) continue;
        cadence.asked(at, at >= wordsFrom - 1e-9);
        asked.push_back(n);
    }
    return asked;
}

TEST(PartialHypothesisCadenceTest, EveryBlockIsAskedUntilTheFirstWordsThenOnceAnInterval) {
    PartialHypothesisCadence cadence(0.2);
    std::vector<int> expected;
    for (int n = 1; n <= 15; ++n) expected.push_back(n);  // words at 0.30 s: block 15
    for (int n = 25; n <= 50; n += 10) expected.push_back(n);
    EXPECT_EQ(blocksAsked(cadence, 0.30, 1, 50), expected);
}

TEST(PartialHypothesisCadenceTest, TheFirstWordsAreAskedForInTheBlockTheyArriveIn) {
    for (const double wordsFrom : {0.02, 0.26, 0.58, 1.40}) {
        PartialHypothesisCadence cadence;
        const std::vector<int> asked = blocksAsked(cadence, wordsFrom, 1, 100);
        int firstWithWords = 0;
        for (int n : asked) {
            if (n * block >= wordsFrom - 1e-9) {
                firstWithWords = n;
                break;
            }
        }
        EXPECT_EQ(firstWithWords, static_cast<int>(std::lround(wordsFrom / block)))
            << "words from " << wordsFrom << " s";
    }
}

TEST(PartialHypothesisCadenceTest, ALongUtteranceIsAskedNoMoreOftenThanTheInterval) {
    PartialHypothesisCadence cadence(0.2);
    // A minute of speech with words from the first block on.
    const std::vector<int> asked = blocksAsked(cadence, 0, 1, 3000);
    // The first block, then every tenth: 1, 11, ..., 2991.
    EXPECT_EQ(asked.size(), 300u);
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_EQ(asked[i] - asked[i - 1], 10);
}

TEST(PartialHypothesisCadenceTest, ARestartedUtteranceWaitsForItsFirstWordsAgain) {
    PartialHypothesisCadence cadence(0.2);
    blocksAsked(cadence, 0.1, 1, 50);
    cadence.restart();
    // The next utterance's words come at 1.2 s: every block is asked until then.
    std::vector<int> expected;
    for (int n = 51; n <= 60; ++n) expected.push_back(n);
    expected.push_back(70);
    EXPECT_EQ(blocksAsked(cadence, 1.2, 51, 79), expected);
}

}  // namespace
}  // namespace quendra
