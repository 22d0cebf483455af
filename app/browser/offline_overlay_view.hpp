#pragma once

#include <gtkmm.h>

#include <functional>

#include "app/widgets/qd_pill_button.hpp"

namespace quendra {

// Hides the page when it cannot be loaded and offers to try again.
class OfflineOverlayView : public Gtk::Box {
  public:
    OfflineOverlayView();

    std::function<void()> onRetry;

    static constexpr const char* titleText = "You're offline";
    static constexpr const char* bodyText =
        "Check your internet connection. This screen will clear automatically once you're back "
        "online.";

  private:
    Gtk::Box card_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Image iconView_;
    Gtk::Label titleLabel_;
    Gtk::Label bodyLabel_;
    QDPillButton retryButton_{"Try Again", QDPillButton::Variant::primary, "arrow.clockwise", 14};
};

}  // namespace quendra
