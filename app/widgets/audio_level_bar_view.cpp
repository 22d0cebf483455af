/*
 * Draws a level meter by hand on top of the toolkit's level bar. setLevel stores the level and
 * asks for a redraw when the fill would look different; snapshot_vfunc then works out the fill
 * from the stored level and the present width. An appearance change also just queues a redraw,
 * since the colours are looked up at every draw.
 */
#include "app/widgets/audio_level_bar_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "core/widgets/audio_level_bar_fill.hpp"

namespace quendra {
namespace {

constexpr float cornerRadius = 3;

Gdk::RGBA trackColor(bool dark) {
    return dark ? Gdk::RGBA(45 / 255.0, 45 / 255.0, 45 / 255.0)
                : Gdk::RGBA(229 / 255.0, 229 / 255.0, 227 / 255.0);
}

void appendRoundedBar(GtkSnapshot* snapshot, float x, float y, float width, float height,
                      const Gdk::RGBA& color) {
    // A level of zero gives a fill of no width, and nothing is drawn for it.
    if (width <= 0 || height <= 0) return;
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, x, y, width, height);
    GskRoundedRect rounded;
    // The radius shrinks with a narrow fill so that the two ends never overlap: a fill 4 wide gets
    // a radius of 2, and from 6 upwards it is the full 3, half the track's height.
    gsk_rounded_rect_init_from_rect(&rounded, &bounds, std::min(cornerRadius, width / 2));
    gtk_snapshot_push_rounded_clip(snapshot, &rounded);
    gtk_snapshot_append_color(snapshot, color.gobj(), &bounds);
    gtk_snapshot_pop(snapshot);
}

}  // namespace

// Glib::ObjectBase is a virtual base, so this class has to initialise it itself; the name gives
// the meter a registered type of its own.
AudioLevelBarView::AudioLevelBarView(std::function<Gdk::RGBA(bool dark)> barColorProvider)
    : Glib::ObjectBase("QDAudioLevelBarView"), barColorProvider_(std::move(barColorProvider)) {
    set_hexpand(true);
    appearance_.onChanged = [this](bool) { queue_draw(); };
}

void AudioLevelBarView::setLevel(float level) {
    // Must be compared before level_ is overwritten. The new level is stored even when nothing is
    // redrawn, so level() returns what was last given.
    const bool moves = !AudioLevelBarFill::looksAlike(level_, level, get_width());
    level_ = level;
    // Every draw is a frame of the whole window; the value read out follows the fill.
    if (!moves) return;
    // Only the value handed to the level bar is clamped to its range: with a maximum of 1, a level
    // of 1.4 is read out as 1 while level() still returns 1.4.
    set_value(std::clamp(static_cast<double>(level), get_min_value(), get_max_value()));
    queue_draw();
}

double AudioLevelBarView::fillWidth() const {
    return AudioLevelBarFill::width(level_, get_width());
}

void AudioLevelBarView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    // Asks for a height of 6 and no minimum width, so the meter's width comes from its parent; -1
    // means there is no baseline.
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? trackHeight : 0;
    minimumBaseline = naturalBaseline = -1;
}

// The level bar's own trough and blocks are neither measured nor drawn: the meter draws
// itself whole.
void AudioLevelBarView::size_allocate_vfunc(int, int, int) {}

void AudioLevelBarView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const bool dark = AppearanceObserver::isDark();
    const auto width = static_cast<float>(get_width());
    // Centres the track in a taller allocation: at a height of 20 it starts at (20 - 6) / 2 = 7.
    const float top = (static_cast<float>(get_height()) - trackHeight) / 2;
    appendRoundedBar(snapshot->gobj(), 0, top, width, trackHeight, trackColor(dark));
    // Drawn after the track so that it lies on top. Without a colour provider the fill takes the
    // track's colour and cannot be seen.
    appendRoundedBar(snapshot->gobj(), 0, top, static_cast<float>(fillWidth()), trackHeight,
                     barColorProvider_ ? barColorProvider_(dark) : trackColor(dark));
}

}  // namespace quendra
