#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// A 128-bit identifier. Made fresh (random, version 4) for every cue and meeting; its text
// form is the usual 8-4-4-4-12 hex groups in lower case.
class Uuid {
  public:
    // The nil identifier (all zero bits).
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Uuid random();
    // Accepts exactly the 8-4-4-4-12 hex form, in either letter case.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace quendra
