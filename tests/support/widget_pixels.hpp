#pragma once

// Reading back what a widget draws: the widget is rendered with the software renderer
// into a texture, and one pixel of it is returned.

#include <gtk/gtk.h>
#include <gtkmm.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/main_context.hpp"

namespace quendra::test {

// Lets the widget's window paint one more frame, so that what the widget draws reflects
// every change made before.
inline void waitForNextFrame(Gtk::Widget& widget) {
    bool ticked = false;
    widget.queue_draw();
    const guint id = gtk_widget_add_tick_callback(
        widget.gobj(),
        [](GtkWidget*, GdkFrameClock*, gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ticked, nullptr);
    (void)id;
    runMainContextUntil([&] { return ticked; });
    drainMainContext();
}

inline Gdk::RGBA renderedPixel(Gtk::Widget& widget, int x, int y) {
    waitForNextFrame(widget);
    const int width = widget.get_width();
    const int height = widget.get_height();
    GdkPaintable* paintable = gtk_widget_paintable_new(widget.gobj());
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (!node || x < 0 || y < 0 || x >= width || y >= height) {
        if (node) gsk_render_node_unref(node);
        return Gdk::RGBA(0, 0, 0, 0);
    }
    GskRenderer* renderer = gsk_cairo_renderer_new();
    gsk_renderer_realize(renderer, nullptr, nullptr);
    const graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), static_cast<gsize>(width) * 4);
    g_object_unref(texture);
    gsk_renderer_unrealize(renderer);
    g_object_unref(renderer);
    gsk_render_node_unref(node);

    // Premultiplied B, G, R, A in memory order.
    const std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    const double alpha = pixel[3] / 255.0;
    if (alpha == 0) return Gdk::RGBA(0, 0, 0, 0);
    return Gdk::RGBA(pixel[2] / 255.0 / alpha, pixel[1] / 255.0 / alpha, pixel[0] / 255.0 / alpha,
                     alpha);
}

// Equal to within rounding, for colours drawn over nothing (opaque, or translucent over a
// transparent texture).
// A faint colour read back from 8-bit premultiplied pixels needs a wider tolerance.
inline bool sameColor(const Gdk::RGBA& a, const Gdk::RGBA& b, double tolerance = 2.5 / 255) {
    return std::abs(a.get_red() - b.get_red()) <= tolerance &&
           std::abs(a.get_green() - b.get_green()) <= tolerance &&
           std::abs(a.get_blue() - b.get_blue()) <= tolerance &&
           std::abs(a.get_alpha() - b.get_alpha()) <= tolerance;
}

inline Gdk::RGBA rgb(int red, int green, int blue, double alpha = 1) {
    return Gdk::RGBA(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}  // namespace quendra::test
