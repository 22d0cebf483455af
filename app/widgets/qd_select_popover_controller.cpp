/*
 * Shows a filtered option list through a fixed set of row buttons that act as a window onto it.
 * state_ holds the options, the choice and the filter; firstVisibleRow_ says which filtered option
 * the top button stands for. Typing, scrolling and update() all end in reloadRows, which clamps
 * the window and refills the buttons. Changes to the options or the filter must reach state_
 * first, then reloadRows, then updateStatusVisibility, since both read their results from state_.
 * Picks leave through onSelect and Escape through onCancel; the controller does not change its own
 * selection.
 */
#include "app/widgets/qd_select_popover_controller.hpp"

#include <cmath>

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"

namespace quendra {
namespace {

// Accent 122, 118, 108 / 161, 158, 149 at 18 % / 24 % behind the chosen row.
constexpr const char* styleSheet = R"css(
popover.qd-select-popover > contents { padding: 0; background-color: @qd_card_background; }
popover.qd-select-popover > arrow { background-color: @qd_card_background; }
button.qd-select-row {
  background: none; border: none; box-shadow: none; border-radius: 8px;
  padding: 0; min-height: 0; transition: none;
}
.qd-select-row:hover { background-color: rgba(232, 232, 232, 0.75); }
.qd-select-popover.dark .qd-select-row:hover { background-color: rgba(222, 221, 219, 0.08); }
.qd-select-row.selected, .qd-select-row.selected:hover {
  background-color: rgba(122, 118, 108, 0.18);
}
.qd-select-popover.dark .qd-select-row.selected,
.qd-select-popover.dark .qd-select-row.selected:hover {
  background-color: rgba(161, 158, 149, 0.24);
}
.qd-select-row-title { color: @qd_primary_text; }
.qd-select-row-check { color: #7A766C; }
.qd-select-popover.dark .qd-select-row-check { color: #A19E95; }
.qd-select-status { color: @qd_secondary_text; min-height: 18px; }
popover.qd-select-popover entry.qd-select-search { min-height: 28px; }
)css";

// Margin on each of the four sides. updateStatusVisibility takes it off twice per dimension, so
// the two must stay in step.
constexpr int inset = 8;

}  // namespace

QDSelectPopoverController::QDSelectPopoverController(std::vector<QDSelectOption> options,
                                                     std::optional<std::string> selectedId,
                                                     bool isLoading, bool showSearch,
                                                     const std::string& searchPlaceholder,
                                                     double preferredWidth)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6),
      state_(std::move(options), std::move(selectedId), isLoading, showSearch),
      preferredWidth_(preferredWidth) {
    BrandResources::installStyleSheet();
    installViewStyleSheet(styleSheet);
    set_margin(inset);

    searchField_.add_css_class("qd-select-search");
    // The search entry of this toolkit version keeps its placeholder and text in an inner
    // text widget.
    searchField_.property_placeholder_text() = searchPlaceholder;
    setAccessibleLabel(searchField_, searchPlaceholder);
    for (auto* child = searchField_.get_first_child(); child; child = child->get_next_sibling()) {
        if (auto* text = dynamic_cast<Gtk::Text*>(child)) {
            BrandResources::setFont(*text, 13, Pango::Weight::NORMAL);
        }
    }
    searchField_.set_visible(showSearch);
    // GTK emits "changed" at once on each edit, while "search-changed" waits for a pause in
    // typing. Return therefore picks from a list that already matches the text.
    searchField_.signal_changed().connect([this] { applyFilter(searchField_.get_text()); });
    searchField_.signal_activate().connect([this] { searchActivated(); });
    searchField_.signal_stop_search().connect([this] {
        if (onCancel) onCancel();
    });
    append(searchField_);

    statusLabel_.add_css_class("qd-select-status");
    statusLabel_.set_xalign(0);
    BrandResources::setFont(statusLabel_, 12, Pango::Weight::NORMAL);
    append(statusLabel_);

    for (std::size_t row = 0; row < rowCount; ++row) {
        // The captured number is the button's slot, not an option. rowClicked adds the scroll
        // offset at the time of the click, so the connection stays valid while the options behind
        // the slot change.
        rows_[row].signal_clicked().connect([this, row] { rowClicked(row); });
        tableView_.append(rows_[row]);
    }
    tableView_.set_valign(Gtk::Align::START);
    // Whole rows scroll; the bar and the wheel move the top row.
    scrollPosition_ = Gtk::Adjustment::create(0, 0, 1, 1, rowCount, rowCount);
    // Also runs from inside reloadRows when configure() has to move the value. The nested call
    // configures the same numbers again, which raises no further signal, so the recursion ends
    // after one level.
    scrollPosition_->signal_value_changed().connect([this] {
        firstVisibleRow_ = static_cast<std::size_t>(scrollPosition_->get_value() + 0.5);
        reloadRows();
    });
    scrollBar_.set_orientation(Gtk::Orientation::VERTICAL);
    scrollBar_.set_adjustment(scrollPosition_);
    scrollBar_.set_halign(Gtk::Align::END);
    auto wheel = Gtk::EventControllerScroll::create();
    wheel->set_flags(Gtk::EventControllerScroll::Flags::VERTICAL);
    // Connected ahead of the default handler. Returning true marks the event as handled, so a
    // surface further out does not scroll as well.
    wheel->signal_scroll().connect(
        [this](double, double dy) {
            scrolled(dy);
            return true;
        },
        false);
    scrollView_.add_controller(wheel);
    scrollView_.set_child(tableView_);
    scrollView_.add_overlay(scrollBar_);
    scrollView_.set_vexpand(true);
    append(scrollView_);

    // Needs the adjustment and the row buttons set up above, since it configures the one and fills
    // the others.
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::update(std::vector<QDSelectOption> options,
                                       std::optional<std::string> selectedId, bool isLoading) {
    // The top row is left where it was, so a refresh does not throw the user back to the start. If
    // the list got shorter, reloadRows pulls the position back.
    state_.update(std::move(options), std::move(selectedId), isLoading);
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::applyFilter(const std::string& text) {
    state_.applyFilter(text);
    // A new search shows its first matches, the ones Return picks.
    firstVisibleRow_ = 0;
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::updateStatusVisibility() {
    const auto status = state_.statusText();
    statusLabel_.set_visible(status.has_value());
    statusLabel_.set_text(status.value_or(""));
    const int width = static_cast<int>(preferredWidth_);
    // The margin lies outside the size request, so it is subtracted to make the whole come out at
    // the preferred size: a width of 300 requests 284, plus 8 on either side. The height is asked
    // for again here because it comes from the state.
    set_size_request(width - 2 * inset, static_cast<int>(state_.popoverHeight()) - 2 * inset);
}

void QDSelectPopoverController::focusSearch() {
    if (state_.showSearch()) searchField_.grab_focus();
}

std::optional<std::string> QDSelectPopoverController::statusText() const {
    // Answers from the label itself, so it reports what is on screen as of the last
    // updateStatusVisibility.
    if (!statusLabel_.get_visible()) return std::nullopt;
    return statusLabel_.get_text();
}

std::vector<QDSelectRowCell*> QDSelectPopoverController::visibleRows() {
    // The pointers refer to the controller's own buttons. They stay valid as long as it lives, but
    // a later reload can give them other options or hide them.
    std::vector<QDSelectRowCell*> shown;
    for (auto& row : rows_) {
        if (row.get_visible()) shown.push_back(&row);
    }
    return shown;
}

void QDSelectPopoverController::scrollToRow(std::size_t position) {
    // The adjustment limits the value to the last full page, and its change handler does the
    // reload. If the value does not change, nothing is redrawn.
    scrollPosition_->set_value(static_cast<double>(position));
}

void QDSelectPopoverController::rowClicked(std::size_t row) {
    const std::size_t position = firstVisibleRow_ + row;
    // Guards the lookup below against a slot that has no option behind it.
    if (position >= state_.filteredIndices().size()) return;
    if (onSelect) onSelect(state_.filteredOption(position));
}

void QDSelectPopoverController::scrolled(double rows) {
    // Touchpads scroll by fractions of a row; they add up to whole rows.
    pendingScroll_ += rows;
    // Rounds toward zero in both directions and keeps the rest. Three steps of 0.4 add up to 1.2,
    // which moves one row and leaves 0.2; -0.5 gives zero and just waits.
    const double whole =
        pendingScroll_ > 0 ? std::floor(pendingScroll_) : std::ceil(pendingScroll_);
    if (whole == 0) return;
    pendingScroll_ -= whole;
    scrollPosition_->set_value(scrollPosition_->get_value() + whole);
}

void QDSelectPopoverController::reloadRows() {
    const std::size_t count = state_.filteredIndices().size();
    // The adjustment clamps the top row so that the last page stays full.
    scrollPosition_->configure(static_cast<double>(firstVisibleRow_), 0, static_cast<double>(count),
                               1, rowCount, rowCount);
    // Reads back the clamped position. With 10 options and 8 slots the highest top row is 2, so an
    // old position of 12 becomes 2; with 3 options it becomes 0.
    firstVisibleRow_ = static_cast<std::size_t>(scrollPosition_->get_value() + 0.5);
    scrollBar_.set_visible(count > rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::size_t position = firstVisibleRow_ + row;
        rows_[row].set_visible(position < count);
        // Slots past the end are only hidden and keep their old title; going on would look up an
        // option that does not exist.
        if (position >= count) continue;
        const auto& option = state_.filteredOption(position);
        rows_[row].configure(option.title, state_.isSelected(option));
    }
}

void QDSelectPopoverController::searchActivated() {
    // With no match, Return does nothing and the list stays as it is.
    if (const auto first = state_.firstMatch(); first && onSelect) onSelect(*first);
}

}  // namespace quendra
