#pragma once

#include <giomm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace quendra::testing {

// A dbus-daemon of the test's own, made the process's session bus before anything in the
// process connects to one. Stopping it leaves the process running.
class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        const char* argv[] = {"dbus-daemon", "--session",         "--nofork",
                              "--nopidfile", "--print-address=1", nullptr};
        GError* error = nullptr;
        int out = -1;
        if (!g_spawn_async_with_pipes(
                nullptr, const_cast<char**>(argv), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            const std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error("dbus-daemon did not start: " + message);
        }
        std::FILE* stream = ::fdopen(out, "r");
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, stream) != nullptr;
        std::fclose(stream);
        address_ = read ? std::string(line) : std::string();
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
            address_.pop_back();
        if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }

    ~PrivateSessionBus() {
        // The process's shared session connection would otherwise end the process when the
        // daemon goes away.
        try {
            Gio::DBus::Connection::get_sync(Gio::DBus::BusType::SESSION)->set_exit_on_close(false);
        } catch (const Glib::Error&) {
        }
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        g_spawn_close_pid(pid_);
    }

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return address_; }

    // A connection of its own, as another program on the bus would have.
    Glib::RefPtr<Gio::DBus::Connection> connectPeer() const {
        return Gio::DBus::Connection::create_for_address_sync(
            address_, Gio::DBus::ConnectionFlags::AUTHENTICATION_CLIENT |
                          Gio::DBus::ConnectionFlags::MESSAGE_BUS_CONNECTION);
    }

  private:
    GPid pid_ = 0;
    std::string address_;
};

// Runs the main context until the condition holds; false if it still does not after a
// long while (a hang guard, not a measurement).
inline bool iterateUntil(const std::function<bool()>& condition,
                         std::chrono::seconds patience = std::chrono::seconds(20)) {
    const auto context = Glib::MainContext::get_default();
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        if (!context->iteration(false)) g_usleep(1000);
    }
    return true;
}

}  // namespace quendra::testing
