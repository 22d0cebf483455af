/*
 * Chooses the label's drawing values: focus or non-blank text floats it, and focus also decides
 * the colour, so a filled field without focus floats in the primary text colour.
 */
#include "core/widgets/floating_label_style.hpp"

#include "core/base/unicode_text.hpp"

namespace quendra {

FloatingLabelStyle FloatingLabelStyle::forField(bool focused, std::string_view text) {
    if (focused || !unicode_text::isBlank(text)) return floating(focused);
    return {false, 13.5, false, Color::secondaryText, false, restingPlateTop};
}

FloatingLabelStyle FloatingLabelStyle::floating(bool active) {
    return {true, 11.5, true, active ? Color::accent : Color::primaryText, true, floatingPlateTop};
}

}  // namespace quendra
