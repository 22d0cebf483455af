/*
 * Builds the card shown over a locked window and turns its clicks and the Return key into
 * callbacks. The constructor lays everything out once; after that the owner changes what is shown
 * through configure, setStatus and setBusy. A click on the unlock button and a key press both go
 * through unlockPressed, which holds the one busy check, while sign-out calls its callback
 * directly. The appearance observer drives applyAppearance, which keeps the style class and the
 * logo in step with the desktop.
 */
#include "app/security/touch_id_lock_overlay_view.hpp"

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// Dark rules carry the extra "dark" class, so they outrank their light counterparts by
// specificity. An error in dark mode needs its own four-class rule: the plain dark status rule and
// the light error rule both have three classes, and between those two the later one would win.
constexpr const char* styleSheet = R"css(
.qd-lock-overlay { background-color: #F6F6F6; }
.qd-lock-overlay.dark { background-color: #181818; }
.qd-lock-overlay .qd-lock-card {
  background-color: #FFFFFF; border: 1px solid #E8E8E8; border-radius: 16px;
  box-shadow: 0 4px 20px alpha(black, 0.10); padding: 36px 32px 30px 32px;
}
.qd-lock-overlay.dark .qd-lock-card { background-color: #1C1C1C; border-color: alpha(#DEDDDB, 0.14); }
.qd-lock-overlay .qd-lock-title { color: #1C1C1C; font-size: 22px; font-weight: bold; }
.qd-lock-overlay.dark .qd-lock-title { color: #DEDDDB; }
.qd-lock-overlay .qd-lock-user, .qd-lock-overlay .qd-lock-signout { color: #555555; }
.qd-lock-overlay.dark .qd-lock-user, .qd-lock-overlay.dark .qd-lock-signout { color: #BBBBBB; }
.qd-lock-overlay .qd-lock-user { font-size: 14px; }
.qd-lock-overlay .qd-lock-unlock { font-size: 14.5px; min-height: 42px; }
.qd-lock-overlay .qd-lock-signout { font-size: 13.5px; font-weight: 600; }
.qd-lock-overlay .qd-lock-status { font-size: 12.5px; color: #555555; }
.qd-lock-overlay.dark .qd-lock-status { color: #BBBBBB; }
.qd-lock-overlay .qd-lock-status.error-status { color: #8D1900; }
.qd-lock-overlay.dark .qd-lock-status.error-status { color: #FF867C; }
)css";

}  // namespace

TouchIDLockOverlayView::TouchIDLockOverlayView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
    installViewStyleSheet(styleSheet);
    add_css_class("qd-lock-overlay");
    set_hexpand(true);
    set_vexpand(true);
    // The cover takes every click so nothing behind it can be used.
    set_can_target(true);

    card_.add_css_class("qd-lock-card");
    card_.set_size_request(400, -1);
    card_.set_halign(Gtk::Align::CENTER);
    card_.set_valign(Gtk::Align::CENTER);
    card_.set_vexpand(true);
    card_.set_margin_bottom(20);  // the card's centre sits 10 points above the middle

    logoView_.set_size_request(196, 64);
    logoView_.set_can_shrink(true);
    logoView_.set_content_fit(Gtk::ContentFit::CONTAIN);
    logoView_.set_margin_bottom(14);  // 24 after the logo with the stack's 10
    titleLabel_.set_text(std::string(AppConfig::appName) + " is locked");
    titleLabel_.add_css_class("qd-lock-title");
    titleLabel_.set_justify(Gtk::Justification::CENTER);
    userLabel_.add_css_class("qd-lock-user");
    userLabel_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    userLabel_.set_max_width_chars(40);
    // With the card's own spacing of 10 this leaves 24 before the button. A hidden label takes up
    // neither its margin nor the spacing, so the title then sits 10 above the button.
    userLabel_.set_margin_bottom(14);
    userLabel_.set_visible(false);
    unlockButton_.add_css_class("qd-lock-unlock");
    unlockButton_.set_size_request(264, 42);
    unlockButton_.set_halign(Gtk::Align::CENTER);
    unlockButton_.set_margin_bottom(6);  // 16 after the unlock button
    unlockButton_.signal_clicked().connect([this] { unlockPressed(); });
    statusLabel_.add_css_class("qd-lock-status");
    statusLabel_.set_wrap(true);
    statusLabel_.set_justify(Gtk::Justification::CENTER);
    statusLabel_.set_max_width_chars(45);
    statusLabel_.set_visible(false);
    signOutButton_.set_label("Sign Out Instead");
    signOutButton_.add_css_class("flat");
    signOutButton_.add_css_class("qd-lock-signout");
    signOutButton_.set_halign(Gtk::Align::CENTER);
    // Sign-out does not look at busy_, so it stays available while an unlock attempt is running.
    signOutButton_.signal_clicked().connect([this] {
        if (onSignOutTapped) onSignOutTapped();
    });

    card_.append(logoView_);
    card_.append(titleLabel_);
    card_.append(userLabel_);
    card_.append(unlockButton_);
    card_.append(statusLabel_);
    card_.append(signOutButton_);
    append(card_);

    // Return anywhere on the cover presses the unlock button.
    auto keys = Gtk::ShortcutController::create();
    // Managed scope hands the shortcuts to the enclosing window, so they work wherever the focus
    // is inside it. With the default local scope the focus would have to be within this view.
    keys->set_scope(Gtk::ShortcutScope::MANAGED);
    auto press = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        unlockPressed();
        // The key counts as handled even when unlockPressed ignored it, so a Return pressed while
        // busy is not passed on to other handlers.
        return true;
    });
    for (const char* key : {"Return", "KP_Enter"}) {
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(key), press));
    }
    add_controller(keys);

    // Gives the button a title and icon before the owner has supplied the real biometry and user;
    // with no email the user line stays hidden.
    configure(BiometryKind::touchID, std::nullopt, std::nullopt);
    // The observer reports changes and not the present state, so the current appearance is applied
    // by hand right after. appearance_ is the last member and therefore destroyed first, which
    // ends the notifications before the widgets they touch are gone.
    appearance_.onChanged = [this](bool dark) { applyAppearance(dark); };
    applyAppearance(AppearanceObserver::isDark());
}

// The email decides whether the user line shows. A name and an email give "Name (email)", an email
// alone is shown bare, and a name alone hides the line. Empty strings count as absent.
void TouchIDLockOverlayView::configure(BiometryKind biometry,
                                       const std::optional<std::string>& userName,
                                       const std::optional<std::string>& userEmail) {
    unlockTitle_ = "Unlock with " + std::string(biometry_kind::displayName(biometry));
    unlockButton_.labelText = unlockTitle_;
    unlockButton_.symbolName = std::string(biometry_kind::sfSymbolName(biometry));
    // The label and symbol are plain fields on the button, so they are set before the style is
    // applied.
    unlockButton_.applyStyle();
    const bool hasName = userName && !userName->empty();
    const bool hasEmail = userEmail && !userEmail->empty();
    if (hasName && hasEmail) {
        userLabel_.set_text(*userName + " (" + *userEmail + ")");
    } else if (hasEmail) {
        userLabel_.set_text(*userEmail);
    }
    userLabel_.set_visible(hasEmail);
}

void TouchIDLockOverlayView::setStatus(const std::optional<std::string>& text, bool isError) {
    if (!text || text->empty()) {
        statusLabel_.set_text("");
        statusLabel_.set_visible(false);
        // Dropping the class along with the text keeps statusIsError false while no status is
        // shown.
        statusLabel_.remove_css_class("error-status");
        return;
    }
    statusLabel_.set_text(*text);
    if (isError) {
        statusLabel_.add_css_class("error-status");
    } else {
        statusLabel_.remove_css_class("error-status");
    }
    statusLabel_.set_visible(true);
}

void TouchIDLockOverlayView::setBusy(bool busy) {
    // The flag is needed besides the insensitive button, because the Return shortcut calls
    // unlockPressed without going through the button.
    busy_ = busy;
    unlockButton_.set_opacity(busy ? 0.72 : 1.0);
    unlockButton_.set_sensitive(!busy);
}

void TouchIDLockOverlayView::focusUnlockButton() {
    // An insensitive widget cannot take the focus, so nothing is tried while busy; a caller that
    // wants the focus afterwards has to ask again once busy has ended.
    if (!busy_) unlockButton_.grab_focus();
}

// Shared end of the click and the Return key. A press is dropped while busy or when no callback
// has been set, since calling an empty std::function would throw.
void TouchIDLockOverlayView::unlockPressed() {
    if (busy_ || !onUnlockTapped) return;
    onUnlockTapped();
}

void TouchIDLockOverlayView::applyAppearance(bool dark) {
    setDarkClass(*this, dark);
    // Style rules cannot recolour the logo image, so the matching picture is loaded on each
    // change.
    logoView_.set_paintable(BrandResources::logoImage(dark));
}

}  // namespace quendra
