#include "core/meeting/transcript_sentence.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

constexpr std::string_view sentenceEnds = ".?!";
// What may follow a word without making it another word: "am i?" holds the pronoun,
// "i.e" does not.
constexpr std::string_view trailingPunctuation = ".,;:?!";
constexpr std::array<std::string_view, 2> apostrophes{"'", "\u2019"};
constexpr std::array<std::string_view, 4> contractionEndings{"m", "ll", "ve", "d"};

// "i", "i'm", "i'll", "i've" or "i'd"; the recogniser's models are English.
bool isPronounI(std::string_view word) {
    word = word.substr(0, word.find_last_not_of(trailingPunctuation) + 1);
    if (!word.starts_with('i')) return false;
    word.remove_prefix(1);
    return word.empty() || std::ranges::any_of(apostrophes, [word](std::string_view apostrophe) {
               return word.starts_with(apostrophe) &&
                      std::ranges::find(contractionEndings, word.substr(apostrophe.size())) !=
                          contractionEndings.end();
           });
}

}  // namespace

std::string TranscriptSentence::fromRecognised(std::string_view text) {
    std::string sentence = unicode_text::firstLetterCapitalised(text);
    const std::vector<std::string_view> words = unicode_text::words(sentence);
    if (words.empty()) return sentence;
    const auto offset = [&sentence](std::string_view word) {
        return static_cast<std::size_t>(word.data() - sentence.data());
    };
    // Only single bytes change here, so the words still point at the right places.
    for (const std::string_view word : words)
        if (isPronounI(word)) sentence[offset(word)] = 'I';
    const std::string_view last = words.back();
    if (sentenceEnds.find(last.back()) == std::string_view::npos)
        sentence.insert(offset(last) + last.size(), 1, '.');
    return sentence;
}

}  // namespace quendra
