/*
 * Computes the try order by index arithmetic alone: it keeps no state and touches no pane.
 */
#include "core/browser/pane_cycle.hpp"

namespace quendra {

std::vector<std::size_t> PaneCycle::candidates(std::size_t paneCount,
                                               std::optional<std::size_t> current,
                                               Direction direction) {
    const bool forward = direction == Direction::forward;
    std::vector<std::size_t> order;
    // A current pane outside the list counts as none.
    if (!current || *current >= paneCount) {
        for (std::size_t index = 0; index < paneCount; ++index)
            order.push_back(forward ? index : paneCount - 1 - index);
        return order;
    }
    // Starting at step 1 leaves out the current pane. With 4 panes and current 1, forward gives 2,
    // 3, 0 and backward 0, 3, 2; adding paneCount before subtracting keeps the unsigned value from
    // wrapping.
    for (std::size_t step = 1; step < paneCount; ++step)
        order.push_back(forward ? (*current + step) % paneCount
                                : (*current + paneCount - step) % paneCount);
    return order;
}

}  // namespace quendra
