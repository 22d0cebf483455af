#include "platform/base/debug_log.hpp"

#include <cstdlib>
#include <iostream>

namespace quendra {

bool DebugLog::enabled() {
    static const bool on = [] {
        const char* value = std::getenv("QUENDRA_DEBUG");
        return value && std::string_view(value) == "1";
    }();
    return on;
}

void DebugLog::note(std::string_view topic, std::string_view detail) {
    if (enabled()) std::cerr << "quendra: " << topic << ": " << detail << std::endl;
}

}  // namespace quendra
