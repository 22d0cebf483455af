#pragma once

#include <optional>
#include <span>

#include "core/configuration/window_frame.hpp"

namespace quendra {

// One monitor's area in the desktop's coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Whether a remembered main-window frame still suits the monitors there are now.
struct WindowFramePolicy {
    WindowFramePolicy() = delete;

    // The frame to open the main window with, or absent for the window's default. Absent
    // when nothing usable was remembered, when the frame is smaller than the window's
    // minimum (zero and negative sizes included) or larger than every monitor, and when it
    // has a position that leaves it off every monitor that could hold it. A frame partly
    // off-screen moves onto the monitor that can hold it and shows most of it, keeping its
    // size and maximised state.
    static std::optional<WindowFrame> restore(const std::optional<WindowFrame>& saved,
                                              std::span<const ScreenArea> monitors,
                                              int minimumWidth, int minimumHeight);
};

}  // namespace quendra
