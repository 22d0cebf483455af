/*
 * Builds the shared frame of the floating fields as an overlay: the content box is the main child,
 * and the label's plate lies on top, placed by its top margin alone. An owner such as
 * QDFloatingTextField works out a FloatingLabelStyle and hands it to applyLabelStyle, which sets
 * font, colour classes and plate position. Colours follow from CSS classes on the frame, plate and
 * label, so a state change only switches classes.
 */
#include "app/widgets/qd_floating_field_frame.hpp"

#include <adwaita.h>

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"

namespace quendra {
namespace {

// Accent 122, 118, 108 / 161, 158, 149; card, primary and secondary text from the palette.
constexpr const char* styleSheet = R"css(
.qd-floating-field .qd-field-box {
  background-color: @qd_card_background; border: 1px solid @qd_input_border;
  border-radius: 12px; color: @qd_primary_text;
}
.qd-floating-field .qd-field-box text { color: @qd_primary_text; background: none; }
.qd-floating-field .qd-field-box entry {
  background: none; border: none; box-shadow: none; outline: none; padding: 0; min-height: 0;
}
.qd-floating-field.highlighted .qd-field-box { border: 1.5px solid #7A766C; }
.qd-floating-field.highlighted.dark .qd-field-box { border-color: #A19E95; }
.qd-floating-field .qd-label-plate { background-color: transparent; padding: 0 4px; }
.qd-floating-field .qd-label-plate.filled { background-color: @qd_card_background; }
.qd-floating-field .qd-floating-label { color: @qd_secondary_text; }
.qd-floating-field .qd-floating-label.primary { color: @qd_primary_text; }
.qd-floating-field .qd-floating-label.accent { color: #7A766C; }
.qd-floating-field.dark .qd-floating-label.accent { color: #A19E95; }
)css";

void setClass(Gtk::Widget& widget, const char* name, bool on) {
    if (on) {
        widget.add_css_class(name);
    } else {
        widget.remove_css_class(name);
    }
}

void animatePlate(double value, gpointer frame) {
    static_cast<Gtk::Widget*>(frame)->set_margin_top(static_cast<int>(value + 0.5));
}

}  // namespace

QDFloatingFieldFrame::QDFloatingFieldFrame(const std::string& label)
    : style_(FloatingLabelStyle::forField(false, "")) {
    BrandResources::installStyleSheet();
    installViewStyleSheet(styleSheet);
    add_css_class("qd-floating-field");
    set_size_request(-1, fieldHeight);

    boxView_.add_css_class("qd-field-box");
    // The margin leaves room for the floating label above the border: at a height of 50 the box
    // gets 50 - 7 = 43.
    boxView_.set_margin_top(boxTop);
    boxView_.set_vexpand(true);
    set_child(boxView_);

    floatingLabel_.set_text(label);
    floatingLabel_.add_css_class("qd-floating-label");
    floatingLabel_.set_ellipsize(Pango::EllipsizeMode::END);
    labelBackdrop_.add_css_class("qd-label-plate");
    labelBackdrop_.set_halign(Gtk::Align::START);
    labelBackdrop_.set_valign(Gtk::Align::START);
    labelBackdrop_.set_margin_start(static_cast<int>(FloatingLabelStyle::leadingOffset));
    // Clicks on the label reach the field underneath.
    labelBackdrop_.set_can_target(false);
    labelBackdrop_.append(floatingLabel_);
    add_overlay(labelBackdrop_);

    // The duration is in milliseconds. The range 0 to 0 only fills the arguments, as
    // applyLabelStyle sets both ends before playing.
    animation_ = adw_timed_animation_new(
        GTK_WIDGET(labelBackdrop_.gobj()), 0, 0,
        static_cast<guint>(FloatingLabelStyle::animationSeconds * 1000),
        adw_callback_animation_target_new(animatePlate, &labelBackdrop_, nullptr));
    // Must follow the creation of animation_, which applyLabelStyle resets even when nothing is
    // animated.
    applyLabelStyle(style_, false);

    appearance_.onChanged = [this](bool dark) { setDarkClass(*this, dark); };
    setDarkClass(*this, AppearanceObserver::isDark());
}

QDFloatingFieldFrame::~QDFloatingFieldFrame() {
    // Stops the ticks while labelBackdrop_ still exists, since members are destroyed after this
    // body.
    adw_animation_reset(animation_);
    g_object_unref(animation_);
}

void QDFloatingFieldFrame::applyLabelStyle(const FloatingLabelStyle& style, bool animated) {
    style_ = style;
    BrandResources::setFont(floatingLabel_, style.fontSize,
                            style.medium ? Pango::Weight::MEDIUM : Pango::Weight::NORMAL);
    using Color = FloatingLabelStyle::Color;
    // With neither accent nor primary set, the label falls back to the secondary text colour.
    setClass(floatingLabel_, "accent", style.color == Color::accent);
    setClass(floatingLabel_, "primary", style.color == Color::primaryText);
    setClass(labelBackdrop_, "filled", style.plateFilled);
    if (animated) {
        auto* timed = ADW_TIMED_ANIMATION(animation_);
        adw_animation_reset(animation_);
        adw_timed_animation_set_value_from(timed, plateTop());
        adw_timed_animation_set_value_to(timed, style.plateTop);
        adw_animation_play(animation_);
    } else {
        // A running animation would overwrite the new margin at its next tick, so it stops before
        // the margin is set.
        adw_animation_reset(animation_);
        setPlateTop(style.plateTop);
    }
}

void QDFloatingFieldFrame::setHighlighted(bool highlighted) {
    setClass(*this, "highlighted", highlighted);
}

void QDFloatingFieldFrame::setPlateTop(double top) {
    labelBackdrop_.set_margin_top(static_cast<int>(top + 0.5));
}

}  // namespace quendra
