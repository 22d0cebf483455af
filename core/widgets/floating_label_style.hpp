#pragma once

#include <string_view>

namespace quendra {

// Where and how a floating text field draws its label: resting inside the box as a
// placeholder, or floated onto the box's border once the field is focused or filled.
struct FloatingLabelStyle {
    enum class Color { accent, primaryText, secondaryText };

    static constexpr double leadingOffset = 10;
    static constexpr double restingPlateTop = 19;
    static constexpr double floatingPlateTop = 0;
    static constexpr double animationSeconds = 0.14;

    bool floats;
    double fontSize;
    // Medium when floating, regular when resting.
    bool medium;
    Color color;
    // A floated label sits on a plate of the card colour that interrupts the border.
    bool plateFilled;
    double plateTop;

    // A text of white space only counts as empty.
    static FloatingLabelStyle forField(bool focused, std::string_view text);
    // The label of a field that always floats (a select), in the accent while the field is
    // active (its list open).
    static FloatingLabelStyle floating(bool active);

    bool operator==(const FloatingLabelStyle&) const = default;
};

}  // namespace quendra
