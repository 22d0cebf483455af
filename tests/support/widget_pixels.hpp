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

// What a widget draws, read back once: straight (not premultiplied) colours.
class RenderedPixels {
  public:
    explicit RenderedPixels(Gtk::Widget& widget) {
        waitForNextFrame(widget);
        width_ = widget.get_width();
        height_ = widget.get_height();
        if (width_ <= 0 || height_ <= 0) return;
        GdkPaintable* paintable = gtk_widget_paintable_new(widget.gobj());
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, width_, height_);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        g_object_unref(paintable);
        if (!node) return;
        GskRenderer* renderer = gsk_cairo_renderer_new();
        gsk_renderer_realize(renderer, nullptr, nullptr);
        const graphene_rect_t viewport =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width_), static_cast<float>(height_));
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
        pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
        gdk_texture_download(texture, pixels_.data(), static_cast<gsize>(width_) * 4);
        g_object_unref(texture);
        gsk_renderer_unrealize(renderer);
        g_object_unref(renderer);
        gsk_render_node_unref(node);
    }

    int width() const { return width_; }
    int height() const { return height_; }

    Gdk::RGBA at(int x, int y) const {
        if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_)
            return Gdk::RGBA(0, 0, 0, 0);
        // Premultiplied B, G, R, A in memory order.
        const std::uint8_t* pixel = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        const double alpha = pixel[3] / 255.0;
        if (alpha == 0) return Gdk::RGBA(0, 0, 0, 0);
        return Gdk::RGBA(pixel[2] / 255.0 / alpha, pixel[1] / 255.0 / alpha,
                         pixel[0] / 255.0 / alpha, alpha);
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

inline Gdk::RGBA renderedPixel(Gtk::Widget& widget, int x, int y) {
    return RenderedPixels(widget).at(x, y);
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
