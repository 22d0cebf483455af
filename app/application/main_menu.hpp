#pragma once

#include <giomm/menu.h>
#include <gtkmm/application.h>

#include <string>
#include <vector>

namespace quendra {

// The menu bar: its menus, their items, the application action each item runs and its
// keys. Every item is an application action ("app.<name>"), so the desktop can also
// run it over D-Bus (`gapplication action <app-id> <name>`).
struct MainMenu {
    MainMenu() = delete;

    struct Item {
        std::string title;
        // The action's name without the "app." prefix.
        std::string action;
        // Accelerators in GTK's notation; the first is the one the menu shows.
        std::vector<std::string> accels;
    };
    // Items of one section; sections are drawn with separators between them.
    using Section = std::vector<Item>;
    struct Menu {
        std::string title;
        std::vector<Section> sections;
    };

    static const std::vector<Menu>& menus();
    // Builds the menu bar on the application and gives every item its keys; the actions
    // themselves are the caller's.
    static void install(Gtk::Application& application);
};

}  // namespace quendra
