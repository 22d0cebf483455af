#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace quendra::testing {

// Runs the default main context until the condition holds, so main-thread results (bus
// replies, engine results) arrive. False if it still does not after `limit`: a guard
// against a broken build hanging the run, not a measurement.
inline bool iterateMainContextUntil(const std::function<bool()>& condition,
                                    std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace quendra::testing
