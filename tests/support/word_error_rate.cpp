/*
 * Scores a transcript against a reference by the edit distance between their word lists. Both
 * texts pass through scoringWords first, so differences in case or punctuation cost nothing. The
 * distance is then divided by the number of reference words.
 */
#include "tests/support/word_error_rate.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace quendra::testing {

std::vector<std::string> scoringWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const auto finishWord = [&] {
        while (!word.empty() && word.back() == '\'') word.pop_back();
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string may hold anything, so it is emptied before the next word.
        word.clear();
    };
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // An apostrophe belongs to a word only inside it ("don't", not "months'").
        if (std::isalnum(byte) || (c == '\'' && !word.empty()))
            word += static_cast<char>(std::tolower(byte));
        else
            finishWord();
    }
    finishWord();
    return words;
}

double wordErrorRate(std::string_view reference, std::string_view hypothesis) {
    const std::vector<std::string> ref = scoringWords(reference);
    const std::vector<std::string> hyp = scoringWords(hypothesis);
    if (ref.empty()) return hyp.empty() ? 0.0 : 1.0;
    // Edit distance over words, one row at a time.
    std::vector<std::size_t> previous(hyp.size() + 1), current(hyp.size() + 1);
    // Against no reference words, j hypothesis words cost j deletions.
    std::iota(previous.begin(), previous.end(), 0);
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1);
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    // The swap left the last row in `previous`. Extra words can push the rate above 1: reference
    // "a" against hypothesis "a b c" gives 2 / 1.
    return static_cast<double>(previous[hyp.size()]) / static_cast<double>(ref.size());
}

}  // namespace quendra::testing
