/*
 * Builds a button around a box that holds an icon and a title label. The constructor sets what
 * stays fixed, the CSS classes and the child layout, then hands over to applyStyle, which derives
 * the text, font, icon and accessible names from the two public fields. Because applyStyle sets
 * each of these afresh, it can run any number of times.
 */
#include "app/widgets/qd_pill_button.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"

namespace quendra {
namespace {

const char* variantClass(QDPillButton::Variant variant) {
    switch (variant) {
        case QDPillButton::Variant::primary:
            return "primary";
        case QDPillButton::Variant::secondary:
            return "secondary";
        case QDPillButton::Variant::danger:
            return "danger";
    }
    // Reached only by a value outside the enumerators. Without a default case, the compiler can
    // warn when a new variant lacks its class.
    return "primary";
}

// The theme icon for the design name, when the current icon theme can draw it.
std::optional<std::string> availableIcon(const std::optional<std::string>& symbolName) {
    if (!symbolName) return std::nullopt;
    auto themeName = IconNames::themeIconName(*symbolName);
    auto display = Gdk::Display::get_default();
    // Tested left to right, so the icon theme is asked only once both a name and a display exist.
    if (!themeName || !display || !Gtk::IconTheme::get_for_display(display)->has_icon(*themeName)) {
        return std::nullopt;
    }
    return themeName;
}

}  // namespace

QDPillButton::QDPillButton(Glib::ustring labelText, Variant variant,
                           std::optional<std::string> symbolName, double fontSize)
    : labelText(std::move(labelText)),
      symbolName(std::move(symbolName)),
      variant_(variant),
      fontSize_(fontSize) {
    add_css_class("qd-pill");
    add_css_class(variantClass(variant_));
    set_has_frame(false);
    content_.set_halign(Gtk::Align::CENTER);
    content_.append(icon_);
    content_.append(title_);
    set_child(content_);
    applyStyle();
}

void QDPillButton::applyStyle() {
    const auto iconName = availableIcon(symbolName);
    title_.set_text(symbolName ? "  " + labelText : labelText);
    BrandResources::setFont(title_, fontSize_, Pango::Weight::BOLD);

    // The title is drawn in a label of its own, which the toolkit does not take as the
    // button's name.
    setAccessibleLabel(*this, labelText);
    icon_.set_visible(iconName.has_value());
    if (iconName) {
        icon_.set_from_icon_name(*iconName);
        // Adding 0.5 before the cast rounds to the nearest pixel: 12.5 gives 13, where plain
        // truncation would give 12.
        icon_.set_pixel_size(static_cast<int>(fontSize_ + 0.5));
        setAccessibleLabel(icon_, labelText);
    }
}

}  // namespace quendra
