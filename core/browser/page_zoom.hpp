#pragma once

namespace quendra {

// The page zoom steps of the View menu. Zoom is per window and never stored.
struct PageZoom {
    PageZoom() = delete;

    static constexpr double actualSize = 1.0;
    static constexpr double minimum = 0.7;
    static constexpr double maximum = 2.0;
    static constexpr double step = 0.1;

    // One step up or down, kept within the limits and on the tenths, so repeated steps
    // land exactly on 2.0, 0.7 and back on 1.0. A level that is not a number counts as
    // actual size.
    static double zoomedIn(double current);
    static double zoomedOut(double current);
};

}  // namespace quendra
