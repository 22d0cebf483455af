#include "core/unicode_text.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quendra::unicode_text {
namespace {

// ICU measures text in 32-bit offsets; no login or page field comes near that limit,
// and cutting a longer text short is safer than handing ICU a negative length.
int32_t icuLength(std::string_view text) {
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::min(text.size(), limit));
}

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), icuLength(text)));
}

}  // namespace

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    const char* s = text.data();
    const int32_t length = icuLength(text);

    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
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
