#pragma once

#include <gtkmm/window.h>

#include <optional>

#include "core/configuration/window_frame.hpp"

namespace quendra {

// Where a top-level window stands on an X11 desktop, in the desktop's logical pixels.
// GTK 4 neither reports nor sets a window's position, so this asks the X server itself.
// Elsewhere (Wayland) an app cannot place its windows: nothing is read or moved there.
struct X11WindowPosition {
    X11WindowPosition() = delete;

    static bool isAvailable(const Gtk::Window& window);
    // The top-left corner of the window's frame, the window manager's decorations
    // included; absent off X11 and before the window is realized.
    static std::optional<WindowFrame::Position> read(const Gtk::Window& window);
    // Asks for the frame's top-left corner to go to `position`; the window manager
    // places a mapped window's frame there as it would after a user's move.
    static void move(const Gtk::Window& window, WindowFrame::Position position);
};

}  // namespace quendra
