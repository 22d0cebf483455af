#pragma once

#include <glib.h>

#include <string>

namespace quendra::test {

// Runs a shell-style command line to its end; true when it exits with status 0.
inline bool runCommandLine(const std::string& commandLine) {
    int status = -1;
    return g_spawn_command_line_sync(commandLine.c_str(), nullptr, nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
}

}  // namespace quendra::test
