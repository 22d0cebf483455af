#include "app/widgets/qd_floating_text_field.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"

namespace quendra {

QDFloatingTextField::QDFloatingTextField(const std::string& label, const std::string& placeholder)
    : Gtk::Box(Gtk::Orientation::VERTICAL), placeholder_(placeholder), frame_(label) {
    textField_.set_hexpand(true);
    textField_.set_valign(Gtk::Align::CENTER);
    textField_.set_margin_start(14);
    textField_.set_margin_end(14);
    // Centred one point below the box's middle.
    textField_.set_margin_top(2);
    BrandResources::setFont(textField_, 13.5, Pango::Weight::MEDIUM);
    setAccessibleLabel(textField_, label);
    frame_.boxView().append(textField_);
    append(frame_);

    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([this] { editingChanged(true); });
    focus->signal_leave().connect([this] { editingChanged(false); });
    textField_.add_controller(focus);
    textField_.signal_changed().connect([this] { textChanged(); });

    // A click anywhere on the field, label and border included, starts editing.
    auto click = Gtk::GestureClick::create();
    // Only from outside: focusing the text again would select all of it under the pointer.
    click->signal_pressed().connect([this](int, double, double) {
        if (!isFocused_) textField_.grab_focus();
    });
    frame_.add_controller(click);

    updateFloatingState(false);
}

void QDFloatingTextField::setText(const std::string& text) {
    settingText_ = true;
    textField_.set_text(text);
    settingText_ = false;
    updateFloatingState(false);
}

void QDFloatingTextField::updateFloatingState(bool animated) {
    const auto style = FloatingLabelStyle::forField(isFocused_, text());
    frame_.applyLabelStyle(style, animated);
    // The resting label stands where the placeholder would be; the placeholder shows only
    // once the label has moved out of its way.
    textField_.set_placeholder_text(style.floats ? placeholder_ : "");
}

void QDFloatingTextField::editingChanged(bool focused) {
    isFocused_ = focused;
    frame_.setHighlighted(focused);
    updateFloatingState(true);
    if (!focused && onTextChanged) onTextChanged(text());
}

void QDFloatingTextField::textChanged() {
    updateFloatingState(false);
    if (!settingText_ && onTextChanged) onTextChanged(text());
}

}  // namespace quendra
