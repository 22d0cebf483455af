/*
 * Lays out a centred card with an icon, a title, an explanation and a retry button on a page-sized
 * background. Everything is built once in the constructor, and a click on the button is passed to
 * onRetry. Showing and hiding the overlay is left to its owner.
 */
#include "app/browser/offline_overlay_view.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"

namespace quendra {

OfflineOverlayView::OfflineOverlayView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
    add_css_class("qd-page");
    set_hexpand(true);
    set_vexpand(true);

    iconView_.set_from_icon_name(IconNames::themeIconName("wifi.slash").value_or(""));
    iconView_.set_pixel_size(34);
    iconView_.add_css_class("qd-secondary-text");
    iconView_.set_margin_bottom(16);
    setAccessibleLabel(iconView_, "Offline");

    titleLabel_.set_text(titleText);
    titleLabel_.set_justify(Gtk::Justification::CENTER);
    titleLabel_.add_css_class("qd-primary-text");
    titleLabel_.set_margin_bottom(12);
    BrandResources::setFont(titleLabel_, 19, Pango::Weight::BOLD);

    bodyLabel_.set_text(bodyText);
    bodyLabel_.set_justify(Gtk::Justification::CENTER);
    bodyLabel_.set_wrap(true);
    // Caps the label's natural width, so the long sentence wraps instead of stretching the card.
    bodyLabel_.set_max_width_chars(48);
    bodyLabel_.set_size_request(340, -1);
    bodyLabel_.add_css_class("qd-secondary-text");
    bodyLabel_.set_margin_bottom(22);
    BrandResources::setFont(bodyLabel_, 14, Pango::Weight::NORMAL);

    retryButton_.set_size_request(168, 40);
    retryButton_.set_halign(Gtk::Align::CENTER);
    // onRetry is looked up at each click, so it may be set or replaced after construction.
    retryButton_.signal_clicked().connect([this] {
        if (onRetry) onRetry();
    });

    card_.add_css_class("qd-card");
    card_.set_size_request(420, -1);
    card_.set_halign(Gtk::Align::CENTER);
    card_.set_valign(Gtk::Align::CENTER);
    card_.set_vexpand(true);
    // 12 above the centre.
    card_.set_margin_bottom(24);
    // The list type is spelled out because the four pointers have different types. Its order is
    // the order from top to bottom. Side margins of 28 leave 420 - 2 * 28 = 364 of the card's
    // minimum width, enough for the body's 340.
    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&iconView_, &titleLabel_,
                                                                  &bodyLabel_, &retryButton_}) {
        child->set_margin_start(28);
        child->set_margin_end(28);
        card_.append(*child);
    }
    iconView_.set_margin_top(32);
    retryButton_.set_margin_bottom(32);
    append(card_);
}

}  // namespace quendra
