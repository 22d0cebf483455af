#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// Standard Base64 as pages hand over files: characters outside the alphabet (line breaks,
// blanks) are skipped; padding is optional but, when present, only at the end.
struct Base64Decoder {
    Base64Decoder() = delete;

    // The bytes, or none when the text cannot be Base64 (a lone trailing character,
    // padding in the middle or too much of it).
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace quendra
