/*
 * Builds a horizontal strip with an icon, two lines of text and three buttons, and turns clicks
 * into calls of onAccept and onDismiss. The constructor wires the widgets once; configure() then
 * sets wording, icon and button label for a first save or an update, and may be called again to
 * switch between the two. The strip neither hides itself nor stores anything, so its owner has to
 * act on the callbacks.
 */
#include "app/security/quick_sign_in_offer_banner_view.hpp"

#include "app/widgets/icon_names.hpp"
#include "app/widgets/view_style_sheet.hpp"
#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

// The .dark rules name one class more than their light counterparts, so they win while the banner
// carries that class.
constexpr const char* styleSheet = R"css(
.qd-offer-banner {
  background-color: #FFFFFF; border-bottom: 1px solid #E8E8E8;
  padding: 10px 16px 10px 16px; min-height: 39px;
}
.qd-offer-banner.dark { background-color: #1C1C1C; border-bottom-color: alpha(#DEDDDB, 0.14); }
.qd-offer-banner .qd-offer-icon { color: #7A766C; }
.qd-offer-banner.dark .qd-offer-icon { color: #A19E95; }
.qd-offer-banner .qd-offer-title { color: #1C1C1C; font-size: 13.5px; font-weight: bold; }
.qd-offer-banner.dark .qd-offer-title { color: #DEDDDB; }
.qd-offer-banner .qd-offer-detail { font-size: 12.5px; }
.qd-offer-banner .qd-offer-detail, .qd-offer-banner .qd-offer-never { color: #555555; }
.qd-offer-banner.dark .qd-offer-detail, .qd-offer-banner.dark .qd-offer-never { color: #BBBBBB; }
.qd-offer-banner .qd-offer-never { font-size: 12px; font-weight: 500; }
)css";

}  // namespace

QuickSignInOfferBannerView::QuickSignInOfferBannerView()
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12) {
    installViewStyleSheet(styleSheet);
    add_css_class("qd-offer-banner");

    iconView_.add_css_class("qd-offer-icon");
    iconView_.set_pixel_size(20);
    iconView_.set_valign(Gtk::Align::CENTER);
    titleLabel_.add_css_class("qd-offer-title");
    titleLabel_.set_xalign(0);
    detailLabel_.add_css_class("qd-offer-detail");
    detailLabel_.set_xalign(0);
    detailLabel_.set_ellipsize(Pango::EllipsizeMode::END);
    texts_.set_valign(Gtk::Align::CENTER);
    // The texts take the spare width, which pushes the buttons to the far end; a long detail line
    // is cut with an ellipsis instead of widening the window.
    texts_.set_hexpand(true);
    texts_.append(titleLabel_);
    texts_.append(detailLabel_);

    neverButton_.set_label("Don't Ask Again");
    neverButton_.add_css_class("flat");
    neverButton_.add_css_class("qd-offer-never");
    neverButton_.signal_clicked().connect([this] { dismiss(true); });
    notNowButton_.set_size_request(84, 32);
    notNowButton_.signal_clicked().connect([this] { dismiss(false); });
    enableButton_.set_size_request(88, 32);
    enableButton_.signal_clicked().connect([this] {
        // Tested at click time, so the owner may set the callback after construction; calling an
        // empty std::function would throw.
        if (onAccept) onAccept();
    });
    buttons_.set_valign(Gtk::Align::CENTER);
    buttons_.append(neverButton_);
    buttons_.append(notNowButton_);
    buttons_.append(enableButton_);

    append(iconView_);
    append(texts_);
    append(buttons_);

    // Return on the banner presses its enable button.
    auto keys = Gtk::ShortcutController::create();
    // With this scope the window handles the keys, so they work while the focus is elsewhere in
    // it.
    keys->set_scope(Gtk::ShortcutScope::MANAGED);
    auto press = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        // Going through the button keeps one path to onAccept for keys and clicks.
        enableButton_.activate();
        return true;
    });
    for (const char* key : {"Return", "KP_Enter"}) {
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(key), press));
    }
    add_controller(keys);

    // The observer reports later changes; the direct call below sets the state to start with.
    appearance_.onChanged = [this](bool dark) { setDarkClass(*this, dark); };
    setDarkClass(*this, AppearanceObserver::isDark());
}

void QuickSignInOfferBannerView::configure(BiometryKind biometry, bool isUpdate,
                                           const std::string& email) {
    const std::string biometryName(biometry_kind::displayName(biometry));
    const std::string keyring(DesktopWords::keyring);
    if (isUpdate) {
        titleLabel_.set_text("Update saved " + biometryName + " login?");
        detailLabel_.set_text("Update the login stored in " + keyring + " for " + email + ".");
        enableButton_.labelText = "Update Login";
    } else {
        titleLabel_.set_text("Enable " + biometryName + " Quick Sign-In?");
        detailLabel_.set_text("Save " + email + " in " + keyring + " so " +
                              std::string(biometry_kind::checkPhrase(biometry)) +
                              " fills your sign-in automatically after timeouts.");
        enableButton_.labelText = "Enable";
    }
    // Applies the labelText set in either branch above, so it has to come after both.
    enableButton_.applyStyle();
    neverButton_.set_visible(!isUpdate);
    const std::string icon =
        IconNames::themeIconName(biometry_kind::sfSymbolName(biometry)).value_or("");
    // An unmapped symbol gives an empty name and hides the icon. A name the theme lacks hides it
    // too, where GTK would draw its missing-image picture.
    iconView_.set_from_icon_name(icon);
    iconView_.set_visible(!icon.empty() &&
                          Gtk::IconTheme::get_for_display(get_display())->has_icon(icon));
    iconView_.set_tooltip_text(biometryName);
    setDarkClass(*this, AppearanceObserver::isDark());
}

void QuickSignInOfferBannerView::dismiss(bool permanently) {
    if (onDismiss) onDismiss(permanently);
}

}  // namespace quendra
