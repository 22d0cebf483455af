#include "platform/base/glib_repeating_timer.hpp"

#include <algorithm>

namespace quendra {

void GlibRepeatingTimer::start(std::chrono::milliseconds interval, std::function<void()> onTick) {
    stop();
    // GLib keeps the callback alive while it runs, so a tick may stop or restart its timer.
    connection_ = Glib::signal_timeout().connect(
        [tick = std::move(onTick)] {
            tick();
            return true;
        },
        static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(interval.count(), 0)));
}

}  // namespace quendra
