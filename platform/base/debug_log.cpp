#include "platform/base/debug_log.hpp"

#include <glib.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace quendra {

bool DebugLog::enabled() {
    // Evaluated once, on the first call; later changes to the environment have no effect.
    static const bool on = [] {
        const char* value = std::getenv("QUENDRA_DEBUG");
        return value && std::string_view(value) == "1";
    }();
    return on;
}

void DebugLog::note(std::string_view topic, std::string_view detail) {
    if (enabled()) std::cerr << "quendra: " << topic << ": " << detail << std::endl;
}

void DebugLog::mark(std::string_view point) {
    // note() checks the switch again, but testing it here avoids building the string and reading
    // the clock when diagnostics are off.
    if (enabled())
        note("timing",
             std::string(point) + " monotonic_us=" + std::to_string(g_get_monotonic_time()));
}

}  // namespace quendra
