/*
 * Trims, tests and counts words in UTF-8 text by decoding it one code point at a time with ICU.
 * Two scanners, one from each end, find where the white space stops, and trimming and the blank
 * test are built on them. Offsets are in bytes and fall on character boundaries, so a cut does not
 * split a character.
 */
#include "core/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quendra::unicode_text {
namespace {

// Bytes that are not valid UTF-8 count as text, never as white space.
bool isSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

int32_t lengthOf(std::string_view text) { return static_cast<int32_t>(text.size()); }

std::size_t leadingSpaceBytes(std::string_view text) {
    int32_t i = 0;
    const int32_t length = lengthOf(text);
    while (i < length) {
        // Saved because U8_NEXT moves i past the character; returning i would drop the first
        // visible one.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        if (!isSpace(c)) return static_cast<std::size_t>(start);
    }
    return text.size();
}

// Where the text ends once trailing white space is dropped.
std::size_t endWithoutTrailingSpace(std::string_view text) {
    int32_t i = lengthOf(text);
    while (i > 0) {
        const int32_t end = i;
        UChar32 c;
        // Steps back over one whole character. For "a" plus a two-byte no-break space, i goes from
        // 3 to 1, then "a" is found with end at 1.
        U8_PREV(text.data(), 0, i, c);
        if (!isSpace(c)) return static_cast<std::size_t>(end);
    }
    return 0;
}

}  // namespace

std::string trimmed(std::string_view text) {
    std::string result(text);
    trim(result);
    return result;
}

void trim(std::string& text) {
    // The tail goes first, leaving fewer bytes to shift when the front is erased. All-space text
    // is already empty by the second step.
    text.erase(endWithoutTrailingSpace(text));
    text.erase(0, leadingSpaceBytes(text));
}

// Empty text counts as blank, since both sides are 0.
bool isBlank(std::string_view text) { return leadingSpaceBytes(text) == text.size(); }

std::size_t wordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    int32_t i = 0;
    const int32_t length = lengthOf(text);
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        const bool space = isSpace(c);
        // Counts a word at its first character only, so " a  b" gives 2.
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace quendra::unicode_text
