#pragma once

// Letting the main context run in a test until something has happened.

#include <glib.h>

#include <chrono>
#include <functional>

namespace quendra::test {

// Dispatches pending main-context work without blocking.
inline void drainMainContext() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Runs the main context until `done` holds or `limit` has passed, and answers `done`.
// The limit only stops a broken test from hanging; no test asserts on time. It is set for
// a loaded machine, where a page or the engine can take many times its usual time.
inline bool runMainContextUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return done();
}

}  // namespace quendra::test
