#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/qd_select_row_cell.hpp"
#include "core/widgets/qd_select_list_state.hpp"

namespace quendra {

// The content of a select field's open list: an optional search box, a status line and
// the options the search leaves. Return in the search box picks the first of them.
// At most eight rows show; the same eight row views show whichever options are scrolled
// into view, so a keystroke costs the same with five hundred options as with five.
class QDSelectPopoverController : public Gtk::Box {
  public:
    QDSelectPopoverController(std::vector<QDSelectOption> options,
                              std::optional<std::string> selectedId, bool isLoading,
                              bool showSearch, const std::string& searchPlaceholder,
                              double preferredWidth);

    // New options, choice or loading state while the list shows; the current search text
    // is applied to them again.
    void update(std::vector<QDSelectOption> options, std::optional<std::string> selectedId,
                bool isLoading);
    void applyFilter(const std::string& text);
    void updateStatusVisibility();
    // Gives the search box the keyboard focus, when there is one.
    void focusSearch();

    const QDSelectListState& state() const { return state_; }
    std::optional<std::string> statusText() const;
    Gtk::SearchEntry& searchField() { return searchField_; }
    // The rows showing, top to bottom.
    std::vector<QDSelectRowCell*> visibleRows();
    // Position in the filtered options of the top row.
    std::size_t firstVisibleRow() const { return firstVisibleRow_; }
    // Scrolls so that the filtered option at `position` is the top row, as far as it goes.
    void scrollToRow(std::size_t position);

    std::function<void(const QDSelectOption&)> onSelect;
    // Escape in the search box.
    std::function<void()> onCancel;

  private:
    static constexpr auto rowCount =
        static_cast<std::size_t>(QDSelectListState::maximumVisibleRows);

    void reloadRows();
    void rowClicked(std::size_t row);
    void searchActivated();
    void scrolled(double rows);

    QDSelectListState state_;
    const double preferredWidth_;
    std::size_t firstVisibleRow_ = 0;
    double pendingScroll_ = 0;
    Gtk::SearchEntry searchField_;
    Gtk::Label statusLabel_;
    Gtk::Overlay scrollView_;
    Gtk::Box tableView_{Gtk::Orientation::VERTICAL,
                        static_cast<int>(QDSelectListState::rowSpacing)};
    std::array<QDSelectRowCell, rowCount> rows_;
    Glib::RefPtr<Gtk::Adjustment> scrollPosition_;
    Gtk::Scrollbar scrollBar_;
};

}  // namespace quendra
