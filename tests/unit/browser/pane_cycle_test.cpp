#include "core/browser/pane_cycle.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Direction = PaneCycle::Direction;

TEST(PaneCycleTest, TriesEveryOtherPaneNearestFirstAndWrapsRound) {
    const struct {
        std::size_t count;
        std::optional<std::size_t> current;
        Direction direction;
        std::vector<std::size_t> order;
    } cases[] = {
        {4, 1, Direction::forward, {2, 3, 0}},
        {4, 1, Direction::backward, {0, 3, 2}},
        {4, 3, Direction::forward, {0, 1, 2}},
        {4, 0, Direction::backward, {3, 2, 1}},
        // Focus in no pane (a pane that went away counts as none).
        {3, std::nullopt, Direction::forward, {0, 1, 2}},
        {3, std::nullopt, Direction::backward, {2, 1, 0}},
        {3, 7, Direction::forward, {0, 1, 2}},
        // A window of one pane has nowhere else to go; none has nothing at all.
        {1, 0, Direction::forward, {}},
        {1, std::nullopt, Direction::backward, {0}},
        {0, std::nullopt, Direction::forward, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaneCycle::candidates(c.count, c.current, c.direction), c.order)
            << c.count << " panes, from " << c.current.value_or(99)
            << (c.direction == Direction::forward ? " forward" : " backward");
    }
}

}  // namespace
}  // namespace quendra
