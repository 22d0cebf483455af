#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/widgets/qd_pill_button.hpp"
#include "core/updates/desktop_update_manifest.hpp"

namespace quendra {

// Covers a whole window, lock screen included, when the running release may not be used
// any longer: names the required release, shows its notes and offers the two ways out.
// It only shows and reports presses; the update manager decides when it goes.
class MandatoryUpdateOverlayView : public Gtk::Box {
  public:
    static constexpr const char* badgeText = "UPDATE REQUIRED";
    static constexpr const char* initialTitleText = "A new version of Quendra is ready";
    static constexpr int maxNotesLines = 6;

    MandatoryUpdateOverlayView();
    ~MandatoryUpdateOverlayView() override;
    MandatoryUpdateOverlayView(const MandatoryUpdateOverlayView&) = delete;
    MandatoryUpdateOverlayView& operator=(const MandatoryUpdateOverlayView&) = delete;

    void configure(const DesktopUpdateManifest& manifest);
    // The answer to the Adviser's last press of the update button, under the buttons;
    // empty hides it.
    void setStatus(const std::string& text, bool isError);

    const Gtk::Label& titleLabel() const { return titleLabel_; }
    const Gtk::Label& versionLabel() const { return versionLabel_; }
    const Gtk::Label& notesLabel() const { return notesLabel_; }
    const Gtk::Label& statusLabel() const { return statusLabel_; }
    QDPillButton& updateButton() { return updateButton_; }
    QDPillButton& manualButton() { return manualButton_; }

    std::function<void()> onUpdateNow;
    std::function<void()> onManualDownload;

  private:
    void showLogo();

    Gtk::Box card_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Picture logoView_;
    Gtk::Label badgeLabel_;
    Gtk::Label titleLabel_;
    Gtk::Label versionLabel_;
    Gtk::Label notesLabel_;
    QDPillButton updateButton_{"Update & Restart Now", QDPillButton::Variant::primary,
                               "arrow.down.circle.fill", 14};
    QDPillButton manualButton_{"Download Installer Manually", QDPillButton::Variant::secondary,
                               "safari", 13};
    Gtk::Label statusLabel_;
};

}  // namespace quendra
