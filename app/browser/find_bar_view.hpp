#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/widgets/qd_pill_button.hpp"

namespace quendra {

// The find-in-page bar: searches forward on every keystroke, Shift+Return and the
// previous button search backwards, Escape and Done close it.
class FindBarView : public Gtk::Box {
  public:
    FindBarView();

    // Shows the bar with its search field focused and its text selected.
    void present();
    Glib::ustring query() const { return searchField_.get_text(); }

    std::function<void(const std::string& query, bool backwards)> onSearch;
    std::function<void()> onClose;

  private:
    void search(bool backwards);
    void close();
    bool handleKey(guint keyval, Gdk::ModifierType state);

    Gtk::Entry searchField_;
    Gtk::Button prevButton_;
    Gtk::Button nextButton_;
    QDPillButton doneButton_{"Done", QDPillButton::Variant::secondary, std::nullopt, 12};
};

}  // namespace quendra
