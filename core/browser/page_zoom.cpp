/*
 * Steps a zoom level by a tenth, rounding before clamping, so 2.0 stepped up stays 2.0.
 */
#include "core/browser/page_zoom.hpp"

#include <algorithm>
#include <cmath>

namespace quendra {
namespace {

double steppedBy(double current, double delta) {
    // Infinity also restarts from 1.0; std::clamp would pass NaN through.
    const double base = std::isfinite(current) ? current : PageZoom::actualSize;
    const double tenths = std::round((base + delta) * 10) / 10;
    return std::clamp(tenths, PageZoom::minimum, PageZoom::maximum);
}

}  // namespace

double PageZoom::zoomedIn(double current) {
    return steppedBy(current, step);
}
double PageZoom::zoomedOut(double current) {
    return steppedBy(current, -step);
}

}  // namespace quendra
