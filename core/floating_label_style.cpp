/*
 * Picks a floating label's style: raised when the field has focus or non-blank text, resting
 * otherwise.
 */
#include "core/floating_label_style.hpp"

#include "core/unicode_text.hpp"

namespace quendra {

FloatingLabelStyle FloatingLabelStyle::forField(bool focused, std::string_view text) {
    // White space alone does not raise an unfocused label.
    if (focused || !unicode_text::isBlank(text)) {
        return {
            true, 11.5, true, focused ? Color::accent : Color::primaryText, true, floatingPlateTop};
    }
    return {false, 13.5, false, Color::secondaryText, false, restingPlateTop};
}

}  // namespace quendra
