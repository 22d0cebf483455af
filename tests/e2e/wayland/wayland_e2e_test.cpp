/*
 * Finds a window by exact match against shownWindowTitles(), so windows sharing a title cannot be
 * told apart.
 */
#include "tests/e2e/wayland/wayland_e2e_test.hpp"

#include <algorithm>

namespace quendra::test {

std::optional<unsigned long> WaylandE2eTest::shownWindow(const std::string& title) const {
    const auto titles = shownWindowTitles();
    if (std::find(titles.begin(), titles.end(), title) == titles.end()) return std::nullopt;
    return 1;
}

}  // namespace quendra::test
