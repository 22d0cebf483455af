/*
 * Reads and sets where a window stands by calling Xlib beneath GDK. Both directions start from
 * x11Surface, whose null result turns a read into an absent position and a move into no action.
 * The X server counts device pixels while callers use logical ones, so read divides by the
 * surface's scale factor and move multiplies by it.
 */
#include "app/browser/x11_window_position.hpp"

#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>

#include <algorithm>
#include <array>

namespace quendra {
namespace {

GdkSurface* x11Surface(const Gtk::Window& window) {
    auto surface = window.get_surface();
    if (!surface || !GDK_IS_X11_SURFACE(surface->gobj())) return nullptr;
    return const_cast<GdkSurface*>(surface->gobj());
}

// Left, right, top and bottom widths of the window manager's decorations; zero without
// a window manager or when it draws none.
std::array<long, 4> frameExtents(Display* display, ::Window window) {
    std::array<long, 4> extents{};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (property &&
        XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data) {
        // Xlib hands format 32 items over as an array of long, even where long is 64 bits wide,
        // hence the cast below. A reply of another type or length leaves the zeros in place.
        if (type == XA_CARDINAL && format == 32 && count == extents.size()) {
            const auto* values = reinterpret_cast<const long*>(data);
            std::copy(values, values + extents.size(), extents.begin());
        }
        XFree(data);
    }
    return extents;
}

}  // namespace

bool X11WindowPosition::isAvailable(const Gtk::Window& window) {
    return GDK_IS_X11_DISPLAY(window.get_display()->gobj());
}

std::optional<WindowFrame::Position> X11WindowPosition::read(const Gtk::Window& window) {
    GdkSurface* surface = x11Surface(window);
    if (!surface) return std::nullopt;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const ::Window xid = gdk_x11_surface_get_xid(surface);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    const auto extents = frameExtents(display, xid);
    const int scale = gdk_surface_get_scale_factor(surface);
    // With x = 110, a left extent of 10 and a scale of 2, the result is (110 - 10) / 2 = 50;
    // integer division drops any fraction.
    return WindowFrame::Position{static_cast<int>((x - extents[0]) / scale),
                                 static_cast<int>((y - extents[2]) / scale)};
}

void X11WindowPosition::move(const Gtk::Window& window, WindowFrame::Position position) {
    GdkSurface* surface = x11Surface(window);
    if (!surface) return;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(display, gdk_x11_surface_get_xid(surface), position.x * scale, position.y * scale);
    // XMoveWindow only queues the request on the client side; flushing sends it now without
    // waiting for an answer.
    XFlush(display);
}

}  // namespace quendra
