#pragma once

#include <chrono>
#include <functional>

namespace quendra {

// A timer on the main loop that fires again and again until stopped; the app runs it on
// the GLib main context, tests fire it by hand.
class RepeatingTimer {
  public:
    virtual ~RepeatingTimer() = default;

    // Replaces any running schedule; `onTick` runs on the main thread every `interval`.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    // Nothing fires after this returns; stopping a stopped timer does nothing.
    virtual void stop() = 0;
};

}  // namespace quendra
