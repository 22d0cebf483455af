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
};

}  // namespace quendra
