#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/qd_select_list_state.hpp"

namespace quendra {

// The content of a select field's open list: an optional search box, a status line and
// the options the search leaves. Return in the search box picks the first of them.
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
    Gtk::ListView& tableView() { return *tableView_; }
    // Picks the option of a list row as a click on it does.
    void rowActivated(unsigned position);

    std::function<void(const QDSelectOption&)> onSelect;
    // Escape in the search box.
    std::function<void()> onCancel;

  private:
    void reloadRows();
    void searchActivated();

    QDSelectListState state_;
    const double preferredWidth_;
    Gtk::SearchEntry searchField_;
    Gtk::Label statusLabel_;
    Gtk::ScrolledWindow scrollView_;
    Glib::RefPtr<Gtk::StringList> rows_;
    Gtk::ListView* tableView_ = nullptr;
};

}  // namespace quendra
