/*
 * Builds the content of an open select list as a vertical stack of search entry, status label and
 * scrolling list. The options, the choice and the filter live in state_; rows_ only gives the list
 * view its items, and each bound cell reads its option back from state_ by position. A change,
 * whether from update() or from typing, therefore runs in a fixed order: state_ first, then
 * reloadRows(), then updateStatusVisibility(). Picks leave through onSelect, from a row or from
 * Return in the search entry, and a stopped search leaves through onCancel.
 */
#include "app/qd_select_popover_controller.hpp"

#include "app/brand_resources.hpp"
#include "app/qd_select_row_cell.hpp"
#include "app/view_style_sheet.hpp"

namespace quendra {
namespace {

// Accent 122, 118, 108 / 161, 158, 149 at 18 % / 24 % behind the chosen row.
constexpr const char* styleSheet = R"css(
popover.qd-select-popover > contents { padding: 0; background-color: @qd_card_background; }
popover.qd-select-popover > arrow { background-color: @qd_card_background; }
.qd-select-list { background: none; }
.qd-select-list > row { padding: 0; margin: 0 0 2px 0; background: none; min-height: 0; }
.qd-select-row { border-radius: 8px; }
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

// Used twice and must agree: as the margin around the content and as the amount taken off the
// requested size in updateStatusVisibility().
constexpr int inset = 8;

}  // namespace

QDSelectPopoverController::QDSelectPopoverController(std::vector<QDSelectOption> options,
                                                     std::optional<std::string> selectedId,
                                                     bool isLoading, bool showSearch,
                                                     const std::string& searchPlaceholder,
                                                     double preferredWidth)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6),
      state_(std::move(options), std::move(selectedId), isLoading, showSearch),
      preferredWidth_(preferredWidth),
      rows_(Gtk::StringList::create({})) {
    BrandResources::installStyleSheet();
    installViewStyleSheet(styleSheet);
    set_margin(inset);

    searchField_.add_css_class("qd-select-search");
    // The search entry of this toolkit version keeps its placeholder and text in an inner
    // text widget.
    searchField_.property_placeholder_text() = searchPlaceholder;
    // Only direct children are looked at; if none of them is a Gtk::Text, the entry keeps its
    // default font.
    for (auto* child = searchField_.get_first_child(); child; child = child->get_next_sibling()) {
        if (auto* text = dynamic_cast<Gtk::Text*>(child)) {
            BrandResources::setFont(*text, 13, Pango::Weight::NORMAL);
        }
    }
    // The entry is appended even without search and merely hidden, so the handlers below can be
    // connected in either case.
    searchField_.set_visible(showSearch);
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

    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        item->set_child(*Gtk::make_managed<QDSelectRowCell>());
    });
    // List items are recycled, so a cell is filled anew at each bind. state_ changes before rows_
    // is spliced, hence the position is checked against the current filter result before it serves
    // as an index.
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        const auto position = item->get_position();
        auto* cell = dynamic_cast<QDSelectRowCell*>(item->get_child());
        if (!cell || position >= state_.filteredIndices().size()) return;
        const auto& option = state_.filteredOption(position);
        cell->configure(option.title, state_.isSelected(option));
    });
    // NoSelection keeps the list view from tracking a choice of its own; the mark on the chosen
    // row comes from state_.isSelected() in the bind handler.
    tableView_ = Gtk::make_managed<Gtk::ListView>(Gtk::NoSelection::create(rows_), factory);
    tableView_->add_css_class("qd-select-list");
    // Without this a list view activates a row by mouse only on a double click.
    tableView_->set_single_click_activate(true);
    tableView_->signal_activate().connect([this](guint position) { rowActivated(position); });
    scrollView_.set_child(*tableView_);
    scrollView_.set_has_frame(false);
    scrollView_.set_vexpand(true);
    append(scrollView_);

    // The constructor filled state_ directly, so the first rows, status and size have to be
    // produced here.
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::update(std::vector<QDSelectOption> options,
                                       std::optional<std::string> selectedId, bool isLoading) {
    state_.update(std::move(options), std::move(selectedId), isLoading);
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::applyFilter(const std::string& text) {
    state_.applyFilter(text);
    reloadRows();
    updateStatusVisibility();
}

void QDSelectPopoverController::updateStatusVisibility() {
    // Up to eight rows the list shows whole; a scroll bar, whose own least height would
    // stretch a short list, comes only with more.
    const bool scrolls = state_.filteredIndices().size() >
                         static_cast<std::size_t>(QDSelectListState::maximumVisibleRows);
    scrollView_.set_policy(Gtk::PolicyType::NEVER,
                           scrolls ? Gtk::PolicyType::AUTOMATIC : Gtk::PolicyType::NEVER);
    // With no status the label is hidden and also emptied, so no old text stays behind.
    const auto status = state_.statusText();
    statusLabel_.set_visible(status.has_value());
    statusLabel_.set_text(status.value_or(""));
    const int width = static_cast<int>(preferredWidth_);
    // GTK adds a widget's margins outside its size request, so the inset is taken off both sides:
    // a preferred width of 300 requests 284, and the two margins of 8 bring it back to 300. The
    // height follows the filtered state in the same way, which is why this runs after each filter
    // change.
    set_size_request(width - 2 * inset, static_cast<int>(state_.popoverHeight()) - 2 * inset);
}

void QDSelectPopoverController::focusSearch() {
    if (state_.showSearch()) searchField_.grab_focus();
}

// get_visible() reports the label's own flag, so the answer does not depend on whether the popover
// is on screen.
std::optional<std::string> QDSelectPopoverController::statusText() const {
    if (!statusLabel_.get_visible()) return std::nullopt;
    return statusLabel_.get_text();
}

// The position counts filtered rows, not all options: with five options filtered down to two, only
// 0 and 1 are accepted and 2 is ignored.
void QDSelectPopoverController::rowActivated(unsigned position) {
    if (position >= state_.filteredIndices().size()) return;
    if (onSelect) onSelect(state_.filteredOption(position));
}

void QDSelectPopoverController::reloadRows() {
    // Rows read their option from the state by position; the list model only says how
    // many there are, so that every row is bound again.
    std::vector<Glib::ustring> titles;
    titles.reserve(state_.filteredIndices().size());
    for (std::size_t row = 0; row < state_.filteredIndices().size(); ++row) {
        titles.emplace_back(state_.filteredOption(row).title);
    }
    // Replaces the whole range, even when the titles are the same, because a new choice alone must
    // also redraw the marks. Going from three rows to one removes three items and inserts one; an
    // empty filter result leaves an empty list.
    rows_->splice(0, rows_->get_n_items(), titles);
}

// When nothing matches, Return does nothing and the list stays as it is.
void QDSelectPopoverController::searchActivated() {
    if (const auto first = state_.firstMatch(); first && onSelect) onSelect(*first);
}

}  // namespace quendra
