/*
 * Runs a headless weston as a test's display and waits in the constructor until clients can
 * connect. The process id in the socket name keeps test processes running side by side apart.
 */
#include "tests/e2e/wayland/wayland_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace quendra::test {

WaylandSession::WaylandSession(const TestHome& home)
    : socket_("quendra-e2e-" + std::to_string(getpid())) {
    compositor_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so",
                                 "--use-pixman", "--socket=" + socket_, "--width=1920",
                                 "--height=1200", "--idle-time=0", "--no-config"},
        home.environment(), home.path() / "weston.log");
    // The compositor takes clients once its socket is there.
    const auto socket = home.path() / "runtime" / socket_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends when the socket appears, weston exits or 30 seconds pass, so the socket is checked once
    // more below.
    while (!std::filesystem::exists(socket) && compositor_->running() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!std::filesystem::exists(socket)) {
        ADD_FAILURE() << "weston did not start; see " << (home.path() / "weston.log");
    }
}

// WAYLAND_DISPLAY is a bare name that clients look up in XDG_RUNTIME_DIR, so they also need the
// variables of TestHome::environment().
ChildProcess::Environment WaylandSession::environment() const {
    return {{"WAYLAND_DISPLAY", socket_}, {"GDK_BACKEND", "wayland"}};
}

}  // namespace quendra::test
