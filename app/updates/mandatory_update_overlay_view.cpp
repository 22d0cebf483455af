/*
 * Lays out the card that asks for an update and forwards its two buttons to callbacks set by the
 * owner. The constructor builds it with a placeholder title and hidden notes and status; configure
 * then fills in the texts worked out from the manifest and the running version. The logo follows
 * the desktop's appearance through a signal that the constructor connects and the destructor must
 * disconnect.
 */
#include "app/updates/mandatory_update_overlay_view.hpp"

#include <adwaita.h>

#include "app/widgets/brand_resources.hpp"
#include "core/configuration/app_config.hpp"
#include "core/updates/mandatory_update_texts.hpp"

namespace quendra {

namespace {

// The card's box has a spacing of 0, so the gap under each line comes from the bottom margin set
// here. A margin set on the label before this call is overwritten.
void styleLine(Gtk::Label& label, const char* cssClass, double size, Pango::Weight weight,
               int gapAfter) {
    label.set_justify(Gtk::Justification::CENTER);
    label.set_halign(Gtk::Align::CENTER);
    label.add_css_class(cssClass);
    label.set_margin_bottom(gapAfter);
    BrandResources::setFont(label, size, weight);
}

}  // namespace

MandatoryUpdateOverlayView::MandatoryUpdateOverlayView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
    add_css_class("qd-mandatory-update");
    set_hexpand(true);
    set_vexpand(true);
    // Nothing under the screen may be reached while it shows.
    set_can_target(true);

    logoView_.set_can_shrink(true);
    logoView_.set_keep_aspect_ratio(true);
    logoView_.set_size_request(185, 60);
    logoView_.set_halign(Gtk::Align::CENTER);
    logoView_.set_margin_bottom(16);

    badgeLabel_.set_text(badgeText);
    styleLine(badgeLabel_, "qd-note-teal-text", 11, Pango::Weight::BOLD, 6);
    titleLabel_.set_text(initialTitleText);
    titleLabel_.set_wrap(true);
    styleLine(titleLabel_, "qd-primary-text", 20, Pango::Weight::BOLD, 10);
    styleLine(versionLabel_, "qd-secondary-text", 12.5, Pango::Weight::MEDIUM, 12);
    notesLabel_.set_wrap(true);
    // The line limit takes effect only together with wrapping and an ellipsize mode, so the three
    // settings belong together: notes longer than six lines end in an ellipsis.
    notesLabel_.set_lines(maxNotesLines);
    notesLabel_.set_ellipsize(Pango::EllipsizeMode::END);
    notesLabel_.set_max_width_chars(52);
    notesLabel_.set_visible(false);
    styleLine(notesLabel_, "qd-primary-text", 13.5, Pango::Weight::NORMAL, 20);

    updateButton_.set_size_request(260, 42);
    updateButton_.set_halign(Gtk::Align::CENTER);
    updateButton_.set_margin_bottom(10);
    updateButton_.signal_clicked().connect([this] {
        if (onUpdateNow) onUpdateNow();
    });
    manualButton_.set_size_request(260, 36);
    manualButton_.set_halign(Gtk::Align::CENTER);
    manualButton_.signal_clicked().connect([this] {
        if (onManualDownload) onManualDownload();
    });

    statusLabel_.set_wrap(true);
    statusLabel_.set_max_width_chars(52);
    statusLabel_.set_visible(false);
    styleLine(statusLabel_, "qd-secondary-text", 12.5, Pango::Weight::MEDIUM, 0);

    card_.add_css_class("qd-card");
    card_.set_size_request(440, -1);
    card_.set_halign(Gtk::Align::CENTER);
    card_.set_valign(Gtk::Align::CENTER);
    card_.set_vexpand(true);
    // The order of this list is the order on screen. The element type is spelled out because
    // pictures, labels and buttons give different pointer types, from which no common type could
    // be deduced.
    for (Gtk::Widget* child :
         std::initializer_list<Gtk::Widget*>{&logoView_, &badgeLabel_, &titleLabel_, &versionLabel_,
                                             &notesLabel_, &updateButton_, &manualButton_,
                                             &statusLabel_}) {
        child->set_margin_start(32);
        child->set_margin_end(32);
        card_.append(*child);
    }
    logoView_.set_margin_top(32);
    // The button's margin is the card's bottom padding while the status is hidden. Once a status
    // shows, it separates the two, and the status brings its own 28 below. That value replaces the
    // 0 given by styleLine, so it has to be set later.
    manualButton_.set_margin_bottom(28);
    statusLabel_.set_margin_bottom(28);
    append(card_);

    showLogo();
    // The swapped form passes the view as the first argument, which lets the lambda call showLogo
    // without the manager or the property.
    g_signal_connect_swapped(
        adw_style_manager_get_default(), "notify::dark",
        G_CALLBACK(+[](MandatoryUpdateOverlayView* self) { self->showLogo(); }), this);
}

MandatoryUpdateOverlayView::~MandatoryUpdateOverlayView() {
    // The style manager outlives the view and holds a bare pointer to it, so a handler left
    // connected would run on a destroyed object at the next appearance change.
    g_signal_handlers_disconnect_by_data(adw_style_manager_get_default(), this);
}

void MandatoryUpdateOverlayView::showLogo() {
    logoView_.set_paintable(BrandResources::logoImage(BrandResources::isDarkAppearance()));
}

// Compares the manifest with the running version and build to get the texts. The notes label
// becomes visible here even if the notes are empty.
void MandatoryUpdateOverlayView::configure(const DesktopUpdateManifest& manifest) {
    const auto texts =
        MandatoryUpdateTexts::of(manifest, AppConfig::version(), AppConfig::buildNumber());
    titleLabel_.set_text(texts.title);
    versionLabel_.set_text(texts.versionLine);
    notesLabel_.set_text(texts.notes);
    notesLabel_.set_visible(true);
}

void MandatoryUpdateOverlayView::setStatus(const std::string& text, bool isError) {
    statusLabel_.set_text(text);
    // Visibility follows the text alone; the error class follows isError, also for an empty text.
    statusLabel_.set_visible(!text.empty());
    if (isError) {
        statusLabel_.add_css_class("error");
    } else {
        statusLabel_.remove_css_class("error");
    }
}

}  // namespace quendra
