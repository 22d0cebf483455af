#pragma once

#include <gtkmm.h>

#include <memory>
#include <vector>

#include "app/application/main_menu.hpp"

namespace quendra {

// The Keyboard Shortcuts window: every menu item that has keys, grouped by its menu, read
// from the same table that builds the menu and binds the keys.
class KeyboardShortcutsWindow {
  public:
    explicit KeyboardShortcutsWindow(const std::vector<MainMenu::Menu>& menus);

    // Shows the window over `parent` when there is one; closing it only hides it.
    void present(const Glib::RefPtr<Gtk::Application>& application, Gtk::Window* parent);

  private:
    std::unique_ptr<Gtk::ShortcutsWindow> window_;
};

}  // namespace quendra
