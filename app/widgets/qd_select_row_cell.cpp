/*
 * Lays out a title and a check mark inside a flat button and lets configure() relabel the same
 * widget for one option after another. Each call sets every part that depends on the choice, in
 * both directions, so nothing carries over from the option shown before. The "selected" class
 * drives the background and is also what isSelected() reads.
 */
#include "app/widgets/qd_select_row_cell.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"

namespace quendra {
namespace {

// Rows are re-labelled on every keystroke of a search; their two fonts are built once.
const Pango::AttrList& titleAttributes(bool selected) {
    static const Pango::AttrList regular =
        BrandResources::fontAttributes(13, Pango::Weight::NORMAL);
    static const Pango::AttrList semibold =
        BrandResources::fontAttributes(13, Pango::Weight::SEMIBOLD);
    return selected ? semibold : regular;
}

}  // namespace

QDSelectRowCell::QDSelectRowCell() {
    add_css_class("qd-select-row");
    set_has_frame(false);
    set_size_request(-1, rowHeight);
    titleLabel_.set_xalign(0);
    titleLabel_.set_hexpand(true);
    titleLabel_.set_ellipsize(Pango::EllipsizeMode::END);
    titleLabel_.set_margin_start(10);
    titleLabel_.add_css_class("qd-select-row-title");
    checkmark_.set_from_icon_name(IconNames::themeIconName("checkmark").value_or(""));
    checkmark_.set_pixel_size(11);
    checkmark_.set_size_request(13, -1);
    checkmark_.set_margin_end(10);
    checkmark_.add_css_class("qd-select-row-check");
    setAccessibleLabel(checkmark_, "Selected");
    content_.append(titleLabel_);
    content_.append(checkmark_);
    set_child(content_);
    // Starts the row as unselected, with the check mark hidden and the margin to match.
    configure("", false);
}

void QDSelectRowCell::configure(const std::string& title, bool isSelected) {
    titleLabel_.set_text(title);
    setAccessibleLabel(*this, title);
    // Copies the shared list into a local, as the function returns it by const reference.
    auto attributes = titleAttributes(isSelected);
    titleLabel_.set_attributes(attributes);
    // A hidden child takes neither width nor spacing in a box. When shown, the title ends 29
    // pixels before the edge: 6 spacing, 13 check mark, 10 margin.
    checkmark_.set_visible(isSelected);
    // Without the check mark the title runs to 10 points from the trailing edge.
    titleLabel_.set_margin_end(isSelected ? 0 : 10);
    if (isSelected) {
        add_css_class("selected");
    } else {
        remove_css_class("selected");
    }
}

}  // namespace quendra
