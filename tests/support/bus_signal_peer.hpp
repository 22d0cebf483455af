#pragma once

// A peer on a test's private bus that may own a service's name (logind, a screen saver)
// and emits that service's one-flag signals, as the desktop does.

#include <gio/gio.h>

#include <string>

namespace quendra::test {

// The private bus the test runs on (tests/support/with_private_session_bus.sh).
inline std::string privateBusAddress() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

class BusSignalPeer {
  public:
    explicit BusSignalPeer(const std::string& address = privateBusAddress())
        : bus_(g_dbus_connection_new_for_address_sync(
              address.c_str(),
              GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr)) {}
    ~BusSignalPeer() {
        if (bus_) g_object_unref(bus_);
    }
    BusSignalPeer(const BusSignalPeer&) = delete;
    BusSignalPeer& operator=(const BusSignalPeer&) = delete;

    bool own(const char* name) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        guint result = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        return result == 1;  // primary owner
    }

    void emit(const char* path, const char* interface, const char* signal, bool value) {
        g_dbus_connection_emit_signal(bus_, nullptr, path, interface, signal,
                                      g_variant_new("(b)", value), nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }

    // logind's announcement before the machine sleeps (true) and after it woke (false).
    void prepareForSleep(bool sleeping) {
        emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
             sleeping);
    }

    bool connected() const { return bus_ != nullptr; }

  private:
    GDBusConnection* bus_;
};

}  // namespace quendra::test
