#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

#include "app/widgets/appearance_observer.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/security/biometry_kind.hpp"

namespace quendra {

// The cover over a window's content while the session is locked: who is signed in, the
// unlock button (Return presses it) and a way out by signing out. It knows nothing of the
// lock itself; the window shows, hides and configures it.
class TouchIDLockOverlayView : public Gtk::Box {
  public:
    TouchIDLockOverlayView();

    void configure(BiometryKind biometry, const std::optional<std::string>& userName,
                   const std::optional<std::string>& userEmail);
    // An absent or empty text hides the status line.
    void setStatus(const std::optional<std::string>& text, bool isError);
    // While busy the unlock button is dimmed and sends nothing.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Puts the keyboard focus on the unlock button, so nothing behind the cover has it.
    void focusUnlockButton();

    // The texts shown, for the window and its tests.
    Glib::ustring unlockTitle() const { return unlockTitle_; }
    Glib::ustring userLine() const { return userLabel_.get_visible() ? userLabel_.get_text() : ""; }
    Glib::ustring statusText() const {
        return statusLabel_.get_visible() ? statusLabel_.get_text() : "";
    }
    bool statusIsError() const { return statusLabel_.has_css_class("error-status"); }

    Gtk::Button& unlockButton() { return unlockButton_; }
    Gtk::Button& signOutButton() { return signOutButton_; }

    std::function<void()> onUnlockTapped;
    std::function<void()> onSignOutTapped;

  private:
    void unlockPressed();
    void applyAppearance(bool dark);

    Gtk::Box card_{Gtk::Orientation::VERTICAL, 10};
    Gtk::Picture logoView_;
    Gtk::Label titleLabel_;
    Gtk::Label userLabel_;
    // Named by configure, after what the user check will ask for.
    QDPillButton unlockButton_{{}, QDPillButton::Variant::primary, "touchid", 14.5};
    Gtk::Label statusLabel_;
    Gtk::Button signOutButton_;
    Glib::ustring unlockTitle_;
    bool busy_ = false;
    AppearanceObserver appearance_;
};

}  // namespace quendra
