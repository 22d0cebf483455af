/*
 * Checks that PageZoom steps a zoom factor by 0.1 between 0.7 and 2.0 and brings outside values
 * back into that range.
 */
#include "core/browser/page_zoom.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quendra {
namespace {

TEST(PageZoomTest, RepeatedStepsStopExactlyAtTheLimits) {
    double zoom = PageZoom::actualSize;
    // Ten steps lead from 1.0 to 2.0, so 25 push against the limit. The exact comparisons would
    // expose rounding errors that add up over repeated steps.
    for (int i = 0; i < 25; ++i) zoom = PageZoom::zoomedIn(zoom);
    EXPECT_EQ(zoom, 2.0);
    for (int i = 0; i < 25; ++i) zoom = PageZoom::zoomedOut(zoom);
    EXPECT_EQ(zoom, 0.7);
    for (int i = 0; i < 3; ++i) zoom = PageZoom::zoomedIn(zoom);
    EXPECT_EQ(zoom, 1.0);
}

TEST(PageZoomTest, LevelsOffTheStepsOrOutsideTheRangeComeBackInside) {
    // 1.04, NaN and infinity give the same results as 1.0, while 3.5 lands on 2.0 in both
    // directions.
    const struct {
        double current;
        double in;
        double out;
    } cases[] = {
        {1.0, 1.1, 0.9},
        {1.04, 1.1, 0.9},
        {2.0, 2.0, 1.9},
        {0.7, 0.8, 0.7},
        {3.5, 2.0, 2.0},
        {0.2, 0.7, 0.7},
        {std::numeric_limits<double>::quiet_NaN(), 1.1, 0.9},
        {std::numeric_limits<double>::infinity(), 1.1, 0.9},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PageZoom::zoomedIn(c.current), c.in) << c.current;
        EXPECT_DOUBLE_EQ(PageZoom::zoomedOut(c.current), c.out) << c.current;
    }
}

}  // namespace
}  // namespace quendra
