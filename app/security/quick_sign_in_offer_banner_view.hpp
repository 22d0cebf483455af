#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/widgets/appearance_observer.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/security/biometry_kind.hpp"

namespace quendra {

// The strip at the top of a window that offers to keep a login typed by hand for Quick
// Sign-In, or to replace the saved one. The window shows and hides it; the buttons are
// reported through the callbacks.
class QuickSignInOfferBannerView : public Gtk::Box {
  public:
    QuickSignInOfferBannerView();

    // Names the user check by what it will ask for.
    void configure(BiometryKind biometry, bool isUpdate, const std::string& email);

    Glib::ustring titleText() const { return titleLabel_.get_text(); }
    Glib::ustring detailText() const { return detailLabel_.get_text(); }
    Glib::ustring enableTitle() const { return enableButton_.titleText(); }
    bool showsNeverButton() const { return neverButton_.get_visible(); }
    // The banner's buttons, for the window's keyboard handling and its tests.
    Gtk::Button& enableButton() { return enableButton_; }
    Gtk::Button& notNowButton() { return notNowButton_; }
    Gtk::Button& neverButton() { return neverButton_; }

    std::function<void()> onAccept;
    std::function<void(bool permanently)> onDismiss;

  private:
    void dismiss(bool permanently);

    Gtk::Image iconView_;
    Gtk::Box texts_{Gtk::Orientation::VERTICAL, 2};
    Gtk::Label titleLabel_;
    Gtk::Label detailLabel_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button neverButton_;
    QDPillButton notNowButton_{"Not Now", QDPillButton::Variant::secondary, std::nullopt, 12.5};
    QDPillButton enableButton_{"Enable", QDPillButton::Variant::primary, std::nullopt, 12.5};
    AppearanceObserver appearance_;
};

}  // namespace quendra
