/*
 * Decides whether a saved frame can be reused on the present monitors. Size is checked first; a
 * frame without a position then needs only one monitor large enough, while a positioned one is
 * assigned to the fitting monitor it overlaps most and moved fully inside it.
 */
#include "core/configuration/window_frame_policy.hpp"

#include <algorithm>

namespace quendra {
namespace {

bool canHold(const ScreenArea& monitor, const WindowFrame& frame) {
    return monitor.width >= frame.width && monitor.height >= frame.height;
}

// Wide enough that no sum or product of two ints overflows.
long long overlap(long long start, long long length, long long otherStart, long long otherLength) {
    // Ranges that are apart give a negative difference, which becomes 0. From 1500 for 1200
    // against 0 for 1920 gives 1920 - 1500 = 420.
    return std::max(
        0LL, std::min(start + length, otherStart + otherLength) - std::max(start, otherStart));
}

long long sharedArea(const ScreenArea& monitor, const WindowFrame& frame) {
    const auto& at = *frame.position;
    return overlap(at.x, frame.width, monitor.x, monitor.width) *
           overlap(at.y, frame.height, monitor.y, monitor.height);
}

}  // namespace

std::optional<WindowFrame> WindowFramePolicy::restore(const std::optional<WindowFrame>& saved,
                                                      std::span<const ScreenArea> monitors,
                                                      int minimumWidth, int minimumHeight) {
    if (!saved || saved->width < minimumWidth || saved->height < minimumHeight) {
        return std::nullopt;
    }
    if (!saved->position) {
        const bool fits = std::any_of(monitors.begin(), monitors.end(),
                                      [&](const ScreenArea& m) { return canHold(m, *saved); });
        return fits ? saved : std::nullopt;
    }
    const ScreenArea* home = nullptr;
    long long homeArea = 0;
    for (const auto& monitor : monitors) {
        const auto area = canHold(monitor, *saved) ? sharedArea(monitor, *saved) : 0;
        // The strict comparison keeps the earlier monitor on a tie and rejects those with no
        // overlap.
        if (area > homeArea) {
            home = &monitor;
            homeArea = area;
        }
    }
    if (!home) return std::nullopt;
    WindowFrame frame = *saved;
    // canHold guarantees that the upper bound is not below the lower one, as std::clamp requires.
    // A 1200-wide frame at 1500 on a 1920-wide monitor at 0 moves to 720.
    frame.position->x = std::clamp(frame.position->x, home->x, home->x + home->width - frame.width);
    frame.position->y =
        std::clamp(frame.position->y, home->y, home->y + home->height - frame.height);
    return frame;
}

}  // namespace quendra
