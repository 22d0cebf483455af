/*
 * Counts words by adding one at each step from a space to another character, then sums over cues
 * and partial texts.
 */
#include "core/meeting/live_word_count.hpp"

namespace quendra {

std::size_t LiveWordCount::countInText(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        // Tabs and line breaks count as word characters, so "a\tb  c" gives 2.
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

std::size_t LiveWordCount::count(
    const std::vector<TranscriptCue>& cues,
    const std::map<MeetingSpeaker, std::string>& partialTextBySpeaker) {
    std::size_t words = 0;
    for (const TranscriptCue& cue : cues) words += countInText(cue.text());
    for (const auto& [speaker, text] : partialTextBySpeaker) words += countInText(text);
    return words;
}

}  // namespace quendra
