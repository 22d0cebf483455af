#pragma once

#include <glibmm.h>

#include "core/base/repeating_timer.hpp"

namespace quendra {

// A repeating timer on the GLib main context of the thread that starts it (the main
// thread, for every owner in the app).
class GlibRepeatingTimer final : public RepeatingTimer {
  public:
    GlibRepeatingTimer() = default;
    ~GlibRepeatingTimer() override { stop(); }
    GlibRepeatingTimer(const GlibRepeatingTimer&) = delete;
    GlibRepeatingTimer& operator=(const GlibRepeatingTimer&) = delete;

    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void stop() override { connection_.disconnect(); }

  private:
    sigc::connection connection_;
};

}  // namespace quendra
