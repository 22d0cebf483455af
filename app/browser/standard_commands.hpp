#pragma once

#include <gtkmm/window.h>

#include "app/browser/web_engine_view.hpp"

namespace quendra {

// Menu commands that belong to whatever the user is working in rather than to the
// application: editing goes to the focused page or text field, window commands to the
// active window.
namespace StandardCommands {

// Runs the editing command on the focus of `window`: in the page when `page` holds the
// focus, else on the focused text field; nothing without a focus.
void edit(Gtk::Window& window, WebEngineView* page, EditingCommand command);
void toggleFullScreen(Gtk::Window& window);
void toggleMaximized(Gtk::Window& window);

}  // namespace StandardCommands
}  // namespace quendra
