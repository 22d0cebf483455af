/*
 * Builds the bar's card once in the constructor and from then on only repaints it. Clicks leave
 * through three public callbacks that are looked up at click time, so the owner may set them after
 * construction. Meeting state comes in through update(), which turns it into a presentation value
 * and compares that with the last one shown before it touches a widget. The dark class follows the
 * desktop's appearance and is independent of the meeting.
 */
#include "app/meeting/collapsed_meeting_pill_view.hpp"

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"
#include "core/meeting/collapsed_meeting_pill_presentation.hpp"

namespace quendra {
namespace {

// The two @qd_ colours are used but not defined in this sheet, and the constructor installs the
// brand sheet before it.
constexpr const char* styleSheet = R"css(
.qd-meeting-pill .qd-pill-card {
  background-color: #FFFFFF; border: 1px solid #E8E8E8; border-radius: 21px;
  padding: 7px 10px 7px 14px; box-shadow: 0 3px 15px rgba(0, 0, 0, 0.14);
}
.qd-meeting-pill.dark .qd-pill-card {
  background-color: #1C1C1C; border-color: rgba(222, 221, 219, 0.14);
}
.qd-meeting-pill .qd-pill-dot {
  min-width: 9px; min-height: 9px; border-radius: 9999px; background-color: @qd_error_fill;
}
.qd-meeting-pill .qd-pill-dot.paused { background-color: @qd_notice_warn_border; }
.qd-meeting-pill .qd-pill-clock {
  color: #1C1C1C; font-size: 13px; font-weight: 600; font-feature-settings: "tnum";
}
.qd-meeting-pill.dark .qd-pill-clock { color: #DEDDDB; }
.qd-meeting-pill button.qd-pill { padding: 0 4px; }
)css";

}  // namespace

CollapsedMeetingPillView::CollapsedMeetingPillView() : Gtk::Box(Gtk::Orientation::HORIZONTAL) {
    BrandResources::installStyleSheet();
    installViewStyleSheet(styleSheet);
    add_css_class("qd-meeting-pill");
    card_.add_css_class("qd-pill-card");
    card_.set_hexpand(true);
    dot_.add_css_class("qd-pill-dot");
    dot_.set_size_request(9, 9);
    timerLabel_.add_css_class("qd-pill-clock");

    pauseButton_.set_size_request(60, 26);
    stopButton_.set_size_request(52, 26);
    expandButton_.set_size_request(58, 26);
    pauseButton_.signal_clicked().connect([this] {
        if (onPauseToggle) onPauseToggle();
    });
    stopButton_.signal_clicked().connect([this] {
        if (onStop) onStop();
    });
    expandButton_.signal_clicked().connect([this] {
        if (onExpand) onExpand();
    });

    for (Gtk::Widget* item : std::initializer_list<Gtk::Widget*>{&dot_, &timerLabel_, &pauseButton_,
                                                                 &stopButton_, &expandButton_}) {
        item->set_valign(Gtk::Align::CENTER);
        card_.append(*item);
    }
    append(card_);

    // The present appearance is applied by hand as well, so the bar starts out right without
    // waiting for a change.
    appearance_.onChanged = [this](bool dark) { setDarkClass(*this, dark); };
    setDarkClass(*this, AppearanceObserver::isDark());
}

void CollapsedMeetingPillView::update(const MeetingRecorderState& state, double elapsed) {
    const auto shown = CollapsedMeetingPillPresentation::make(state, elapsed);
    // Asked with every new word of a meeting; it changes once a second at most.
    if (shown == shown_) return;
    // shown_ starts empty, and an empty optional equals no value, so the first call gets past the
    // check above whatever the state.
    shown_ = shown;
    if (shown.dotColor == CollapsedMeetingPillPresentation::DotColor::noticeWarnBorder) {
        dot_.add_css_class("paused");
    } else {
        dot_.remove_css_class("paused");
    }
    timerLabel_.set_text(shown.timerText);
    pauseButton_.labelText = shown.pauseTitle;
    pauseButton_.applyStyle();
}

}  // namespace quendra
