#pragma once

#include <adwaita.h>
#include <gtkmm.h>

namespace quendra {

// Covers the window while its first page loads: the logo for the current appearance,
// a spinner and "Connecting to Quendra…".
class SplashOverlayView : public Gtk::Box {
  public:
    SplashOverlayView();
    ~SplashOverlayView() override;

    // Fades out, then stops the spinner, hides and takes itself out of its overlay
    // (which, owning it, destroys it).
    void fadeOutAndRemove();

  private:
    void showLogoForAppearance();
    void finishFade();

    Gtk::Box stack_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Picture logoView_;
    Gtk::Spinner spinner_;
    Gtk::Label subtitleLabel_;
    AdwAnimation* fade_ = nullptr;
};

}  // namespace quendra
