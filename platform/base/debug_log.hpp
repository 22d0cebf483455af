#pragma once

#include <string_view>

namespace quendra {

// Diagnostics for developers: lines on stderr, only when QUENDRA_DEBUG=1 was set at start.
// Callers never pass a password, token, e-mail, transcript or note text.
class DebugLog {
  public:
    DebugLog() = delete;

    static bool enabled();
    static void note(std::string_view topic, std::string_view detail);
    // A point on the monotonic clock, for timing the way from the start to the first page.
    static void mark(std::string_view point);
};

}  // namespace quendra
