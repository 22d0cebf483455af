#include "core/base/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace quendra::unicode_text {
namespace {

// Bytes that are not valid UTF-8 count as text, never as white space.
bool isSpace(UChar32 c) {
    return c >= 0 && u_isUWhiteSpace(c);
}

// ICU measures text in 32-bit offsets; no page field or transcript comes near that
// limit, and cutting a longer text short is safer than handing ICU a negative length.
int32_t lengthOf(std::string_view text) {
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::min(text.size(), limit));
}

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), lengthOf(text)));
}

// Calls `visit(start, c)` with each character and the byte offset it starts at, in order,
// until `visit` returns false; gives the offset of the character it stopped at.
template <typename Visit>
std::optional<std::size_t> scanCharacters(std::string_view text, Visit visit) {
    int32_t i = 0;
    const int32_t length = lengthOf(text);
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        if (!visit(static_cast<std::size_t>(start), c)) return static_cast<std::size_t>(start);
    }
    return std::nullopt;
}

std::size_t leadingSpaceBytes(std::string_view text) {
    return scanCharacters(text, [](std::size_t, UChar32 c) { return isSpace(c); })
        .value_or(text.size());
}

// Where the text ends once trailing white space is dropped.
std::size_t endWithoutTrailingSpace(std::string_view text) {
    int32_t i = lengthOf(text);
    while (i > 0) {
        const int32_t end = i;
        UChar32 c;
        U8_PREV(text.data(), 0, i, c);
        if (!isSpace(c)) return static_cast<std::size_t>(end);
    }
    return 0;
}

// Calls `visit(start, end)` with the byte offsets of every maximal run of characters that
// are not white space.
template <typename Visit>
void forEachWord(std::string_view text, Visit visit) {
    std::optional<std::size_t> wordStart;
    scanCharacters(text, [&](std::size_t start, UChar32 c) {
        if (!isSpace(c)) {
            if (!wordStart) wordStart = start;
        } else if (wordStart) {
            visit(*wordStart, start);
            wordStart.reset();
        }
        return true;
    });
    if (wordStart) visit(*wordStart, static_cast<std::size_t>(lengthOf(text)));
}

}  // namespace

std::string trimmed(std::string_view text) {
    std::string result(text);
    trim(result);
    return result;
}

void trim(std::string& text) {
    text.erase(endWithoutTrailingSpace(text));
    text.erase(0, leadingSpaceBytes(text));
}

bool isBlank(std::string_view text) {
    return leadingSpaceBytes(text) == text.size();
}

std::size_t wordCount(std::string_view text) {
    std::size_t count = 0;
    forEachWord(text, [&count](std::size_t, std::size_t) { ++count; });
    return count;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    forEachWord(text, [&](std::size_t start, std::size_t end) {
        found.push_back(text.substr(start, end - start));
    });
    return found;
}

std::string firstLetterCapitalised(std::string_view text) {
    std::string result(text);
    const std::size_t start = leadingSpaceBytes(text);
    const int32_t length = lengthOf(text);
    if (start >= static_cast<std::size_t>(length)) return result;
    auto end = static_cast<int32_t>(start);
    UChar32 c;
    U8_NEXT(text.data(), end, length, c);
    const UChar32 title = c < 0 ? c : u_totitle(c);
    if (title == c) return result;
    char encoded[U8_MAX_LENGTH];
    int32_t size = 0;
    UBool failed = false;
    U8_APPEND(encoded, size, U8_MAX_LENGTH, title, failed);
    if (!failed)
        result.replace(start, static_cast<std::size_t>(end) - start, encoded,
                       static_cast<std::size_t>(size));
    return result;
}

void appendSingleLine(std::string& out, std::string_view text) {
    // Copied whole, then breaks replaced in place: no growth check per character.
    std::size_t write = out.size();
    out += text;
    for (std::size_t read = write; read < out.size(); ++read, ++write) {
        const char c = out[read];
        if (c == '\r' && read + 1 < out.size() && out[read + 1] == '\n') ++read;
        out[write] = c == '\r' || c == '\n' ? ' ' : c;
    }
    out.resize(write);
}

std::string lowercased(std::string_view text) {
    std::string result;
    toUnicode(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace quendra::unicode_text
