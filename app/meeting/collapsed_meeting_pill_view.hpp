#pragma once

#include <gtkmm.h>

#include <functional>

#include "app/widgets/appearance_observer.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/meeting/collapsed_meeting_pill_presentation.hpp"
#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// The floating bar that keeps a running meeting in reach while the drawer is closed:
// a red (running) or amber (paused) dot, the meeting clock, and Pause or Resume, Stop and
// Notes. The window decides when it shows.
class CollapsedMeetingPillView : public Gtk::Box {
  public:
    CollapsedMeetingPillView();

    // `elapsed` is the meeting clock in seconds.
    void update(const MeetingRecorderState& state, double elapsed);

    Glib::ustring timerText() const { return timerLabel_.get_text(); }
    bool showsPausedDot() const { return dot_.has_css_class("paused"); }
    QDPillButton& pauseButton() { return pauseButton_; }
    QDPillButton& stopButton() { return stopButton_; }
    QDPillButton& expandButton() { return expandButton_; }

    std::function<void()> onPauseToggle;
    std::function<void()> onStop;
    std::function<void()> onExpand;

  private:
    Gtk::Box card_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box dot_;
    Gtk::Label timerLabel_{"00:00"};
    QDPillButton pauseButton_{"Pause", QDPillButton::Variant::secondary, std::nullopt, 11.5};
    QDPillButton stopButton_{"Stop", QDPillButton::Variant::danger, std::nullopt, 11.5};
    QDPillButton expandButton_{"Notes", QDPillButton::Variant::primary, std::nullopt, 11.5};
    AppearanceObserver appearance_;
    std::optional<CollapsedMeetingPillPresentation> shown_;
};

}  // namespace quendra
