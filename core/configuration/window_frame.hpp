#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace quendra {

// The main window's frame as it is remembered between launches: its size when not
// maximised, whether it was maximised, and, where the desktop lets an app place its
// windows, the top-left corner of its frame in the desktop's coordinates.
struct WindowFrame {
    struct Position {
        int x = 0;
        int y = 0;
        bool operator==(const Position&) const = default;
    };

    int width = 0;
    int height = 0;
    bool maximized = false;
    std::optional<Position> position;

    bool operator==(const WindowFrame&) const = default;

    nlohmann::json toJSON() const;
    // Absent unless `value` is an object with integer "width" and "height", a boolean
    // "maximized", and either both integer "x" and "y" or neither.
    static std::optional<WindowFrame> fromJSON(const nlohmann::json& value);
};

}  // namespace quendra
