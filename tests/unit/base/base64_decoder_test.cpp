#include "core/base/base64_decoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quendra {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    std::string text;
    std::optional<std::string> expected;
};

TEST(Base64DecoderTest, DecodesPageExportsAndRefusesWhatIsNotBase64) {
    const std::vector<DecodeCase> cases{
        {"", ""s},
        {"Q2xpZW50LEFkdmlzZXIK", "Client,Adviser\n"s},
        {"TWE=", "Ma"s},
        {"TWE", "Ma"s},
        {"TQ==", "M"s},
        {"TQ", "M"s},
        // Line breaks and blanks of wrapped exports are skipped, as is anything else
        // outside the alphabet.
        {"Q2xp\r\nZW50\nLEFk dmlz\tZXIK", "Client,Adviser\n"s},
        {"TW!E*=", "Ma"s},
        // Every byte value survives, NUL included.
        {"AP8A/w==", "\x00\xff\x00\xff"s},
        // One digit left over cannot form a byte.
        {"TWFuT", std::nullopt},
        {"T", std::nullopt},
        // Padding only ends the text and fills exactly the last group.
        {"TQ==TWE=", std::nullopt},
        {"TQ===", std::nullopt},
        {"TWE==", std::nullopt},
        {"====", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Decoder::decode(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace quendra
