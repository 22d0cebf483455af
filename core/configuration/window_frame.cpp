/*
 * Converts a window frame to and from JSON, treating the position as a pair that is written and
 * read whole or not at all. Reading is strict: one bad member rejects the entire frame, so callers
 * never get a partly filled one.
 */
#include "core/configuration/window_frame.hpp"

#include <cstdint>
#include <limits>

#include "core/base/json_reading.hpp"

namespace quendra {
namespace {

// The member as an int, if it is an integer that fits one.
std::optional<int> integerMember(const nlohmann::json& object, const char* key) {
    const auto* member = json_reading::member(object, key, &nlohmann::json::is_number_integer);
    if (!member) return std::nullopt;
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    // Unsigned values are checked before any signed conversion, since 18446744073709551615 read as
    // a signed 64-bit number would become -1 and pass the range check below.
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(highest)) return std::nullopt;
        return static_cast<int>(value);
    }
    const auto value = member->get<std::int64_t>();
    if (value < lowest || value > highest) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

nlohmann::json WindowFrame::toJSON() const {
    nlohmann::json json{{"width", width}, {"height", height}, {"maximized", maximized}};
    if (position) {
        json["x"] = position->x;
        json["y"] = position->y;
    }
    return json;
}

std::optional<WindowFrame> WindowFrame::fromJSON(const nlohmann::json& value) {
    const auto width = integerMember(value, "width");
    const auto height = integerMember(value, "height");
    const auto* maximized = json_reading::member(value, "maximized", &nlohmann::json::is_boolean);
    if (!width || !height || !maximized) return std::nullopt;
    WindowFrame frame{*width, *height, maximized->get<bool>(), std::nullopt};
    const bool hasX = value.contains("x");
    const bool hasY = value.contains("y");
    // Having neither coordinate is valid and leaves the position absent. With only "x" present,
    // reading "y" fails and the frame is rejected.
    if (!hasX && !hasY) return frame;
    const auto x = integerMember(value, "x");
    const auto y = integerMember(value, "y");
    if (!x || !y) return std::nullopt;
    frame.position = Position{*x, *y};
    return frame;
}

}  // namespace quendra
