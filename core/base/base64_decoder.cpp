/*
 * Decodes Base64 in one pass with a lookup table built at compile time. Digits collect six bits at
 * a time in a group that yields three bytes once four are in; a shorter last group is checked and
 * emitted after the loop.
 */
#include "core/base/base64_decoder.hpp"

#include <array>
#include <cstdint>

namespace quendra {
namespace {

// Outside the digit values 0 to 63; zero would not do, as it stands for 'A'.
constexpr int notInAlphabet = -1;

constexpr std::array<int, 256> makeValues() {
    std::array<int, 256> values{};
    values.fill(notInAlphabet);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        // Without the cast, a char above 127 could be negative and index before the array.
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> values = makeValues();

}  // namespace

std::optional<std::string> Base64Decoder::decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int digits = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = values[static_cast<unsigned char>(c)];
        if (value == notInAlphabet) continue;
        // Data after padding: two texts run together, or no Base64 at all.
        if (padding > 0) return std::nullopt;
        // "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++digits == 4) {
            bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            digits = 0;
        }
    }
    // A last group of one digit holds no whole byte; padding only fills the last group.
    if (digits == 1 || padding > 2 || (padding > 0 && digits + padding != 4)) return std::nullopt;
    // Two digits hold 12 bits, and the low four are dropped: "TQ" gives 0x4D0, then 0x4D, "M".
    // Three hold 18 and lose two.
    if (digits == 2) {
        bytes.push_back(static_cast<char>((group >> 4) & 0xFF));
    } else if (digits == 3) {
        bytes.push_back(static_cast<char>((group >> 10) & 0xFF));
        bytes.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
    return bytes;
}

}  // namespace quendra
