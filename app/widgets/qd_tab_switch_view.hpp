#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/appearance_observer.hpp"

namespace quendra {

// A segmented switch: equal-width text buttons in a rounded track, one of them selected.
// A click selects its button and reports it; setting the selection from outside does not.
class QDTabSwitchView : public Gtk::Box {
  public:
    explicit QDTabSwitchView(std::vector<std::string> titles);

    int selectedIndex() const { return selectedIndex_; }
    // Selects without raising onSelectionChanged; an index out of range is ignored.
    void setSelectedIndex(int index);
    // While false, clicks are ignored. This is the switch's own state, apart from GTK's
    // sensitivity, which the owner sets separately to dim the buttons.
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    // Brings the buttons' look in line with the selection.
    void applyStyle();

    // The buttons in order, for the owner's sensitivity and for tests.
    Gtk::Button& button(int index) { return *buttons_.at(static_cast<std::size_t>(index)); }
    int count() const { return static_cast<int>(buttons_.size()); }

    std::function<void(int index)> onSelectionChanged;

  private:
    void buttonClicked(int index);

    std::vector<std::unique_ptr<Gtk::Button>> buttons_;
    int selectedIndex_ = 0;
    bool isEnabled_ = true;
    AppearanceObserver appearance_;
};

}  // namespace quendra
