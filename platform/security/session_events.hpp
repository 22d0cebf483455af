#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/security/system_bus_address.hpp"

namespace quendra {

// The desktop telling the app that the machine is going to sleep, that its screen
// locked, or that it woke: logind's PrepareForSleep on the system bus, the screen
// saver's ActiveChanged (freedesktop and GNOME names) on the session bus. A signal counts
// only when it comes from the current owner of the service's name, so no other program
// on the bus can fake one. A bus that cannot be reached is skipped silently.
class SessionEvents {
  public:
    // `sessionBusAddress` none: the user's session bus.
    explicit SessionEvents(std::string systemBus = systemBusAddress,
                           std::optional<std::string> sessionBusAddress = std::nullopt);
    ~SessionEvents();
    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // Connects and subscribes; set the callbacks first.
    void start();

    // PrepareForSleep(true) or ActiveChanged(true).
    std::function<void()> onSleepOrLock;
    // PrepareForSleep(false) or ActiveChanged(false).
    std::function<void()> onWake;

    // Whom the events come from.
    struct Source {
        const char* busName;
        const char* interface;
        const char* signal;
        bool onSystemBus;
    };

  private:
    struct Subscription {
        SessionEvents* owner;
        const Source* source;
        GDBusConnection* bus;
        guint id;
    };

    static void handleSignal(GDBusConnection* bus, const char* sender, const char* path,
                             const char* interface, const char* signal, GVariant* parameters,
                             gpointer subscription);
    GDBusConnection* connect(const std::optional<std::string>& address);
    void dispatch(bool startsSleepOrLock);

    std::string systemBus_;
    std::optional<std::string> sessionBus_;
    std::vector<GDBusConnection*> connections_;
    std::vector<Subscription*> subscriptions_;
};

}  // namespace quendra
