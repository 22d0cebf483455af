#include "core/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quendra::unicode_text {

std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t first = length;
    std::size_t end = 0;
    for (std::size_t next = 0; next < length;) {
        const std::size_t start = next;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            if (first == length) first = start;
            end = next;
        }
    }
    return first < end ? text.substr(first, end - first) : std::string_view();
}

}  // namespace quendra::unicode_text
