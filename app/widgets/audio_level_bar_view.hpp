#pragma once

#include <gtkmm.h>

#include <functional>

#include "app/widgets/appearance_observer.hpp"

namespace quendra {

// A thin horizontal level meter: a rounded track, filled from its leading edge in
// proportion to the last level written. The fill is worked out from the current width at
// every draw, so a resized meter keeps its proportion. It is the toolkit's level bar drawn
// its own way, so that assistive technology reads it as a meter with its value.
class AudioLevelBarView : public Gtk::LevelBar {
  public:
    static constexpr int trackHeight = 6;

    // The fill's colour for the dark (true) or light appearance, fixed for the meter's life.
    explicit AudioLevelBarView(std::function<Gdk::RGBA(bool dark)> barColorProvider);

    // Kept as given; values outside 0…1 are drawn as an empty or a full track.
    void setLevel(float level);
    float level() const { return level_; }
    // The width of the fill at the meter's current width.
    double fillWidth() const;

  protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

  private:
    const std::function<Gdk::RGBA(bool dark)> barColorProvider_;
    float level_ = 0;
    AppearanceObserver appearance_;
};

}  // namespace quendra
