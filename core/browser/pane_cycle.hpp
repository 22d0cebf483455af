#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace quendra {

// The order in which F6 and Shift+F6 try a window's panes (toolbar, page, notepad and the
// bars that come and go), so that a keyboard user can leave the page: inside it, Tab
// belongs to the web application and never reaches the controls around it.
struct PaneCycle {
    PaneCycle() = delete;

    enum class Direction { forward, backward };

    // The panes to try, nearest first: from the one after the pane holding the focus round
    // to the one before it; the caller focuses the first that takes the focus. With the
    // focus in no pane, forward starts at the first pane and backward at the last.
    static std::vector<std::size_t> candidates(std::size_t paneCount,
                                               std::optional<std::size_t> current,
                                               Direction direction);
};

}  // namespace quendra
