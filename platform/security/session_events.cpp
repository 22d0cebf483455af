/*
 * Turns boolean D-Bus signals into calls of onSleepOrLock and onWake. start opens both buses and
 * subscribes to the sources of each one it reached, giving every subscription a heap record that
 * handleSignal receives as user data. handleSignal checks the argument type and the sender before
 * dispatch picks the callback. Connections and records are kept until the destructor, because the
 * subscriptions depend on them.
 */
#include "platform/security/session_events.hpp"

#include <array>
#include <cstring>

namespace quendra {
namespace {

constexpr std::array<SessionEvents::Source, 3> sources{{
    {"org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true},
    {"org.freedesktop.ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", false},
    {"org.gnome.ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", false},
}};

// The unique name that owns `name` on `bus` now, or empty.
std::string currentOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    // No owner, an error or the two-second limit all give an empty name, which matches no sender,
    // so handleSignal then ignores the signal.
    if (!reply) return {};
    const char* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner ? owner : "";
    g_variant_unref(reply);
    return result;
}

}  // namespace

SessionEvents::SessionEvents(std::string systemBus, std::optional<std::string> sessionBusAddress)
    : systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBusAddress)) {}

SessionEvents::~SessionEvents() {
    // Unsubscribing comes before the delete, since the subscription holds the record as user data,
    // and before the connections are released, since it needs the bus.
    for (Subscription* subscription : subscriptions_) {
        g_dbus_connection_signal_unsubscribe(subscription->bus, subscription->id);
        delete subscription;
    }
    for (GDBusConnection* bus : connections_) g_object_unref(bus);
}

GDBusConnection* SessionEvents::connect(const std::optional<std::string>& address) {
    GDBusConnection* bus = nullptr;
    if (address) {
        bus = g_dbus_connection_new_for_address_sync(
            address->c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    } else {
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    if (bus) connections_.push_back(bus);
    return bus;
}

void SessionEvents::start() {
    // A second call changes nothing once either bus is connected; if neither was, it tries again.
    if (!connections_.empty()) return;
    GDBusConnection* systemBus = connect(systemBus_);
    GDBusConnection* sessionBus = connect(sessionBus_);
    for (const Source& source : sources) {
        GDBusConnection* bus = source.onSystemBus ? systemBus : sessionBus;
        if (!bus) continue;
        // The id is known only after subscribing, so the record starts with 0. Its source pointer
        // stays valid because sources has static storage.
        auto* subscription = new Subscription{this, &source, bus, 0};
        subscription->id = g_dbus_connection_signal_subscribe(
            bus, source.busName, source.interface, source.signal, nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &SessionEvents::handleSignal, subscription, nullptr);
        subscriptions_.push_back(subscription);
    }
}

void SessionEvents::handleSignal(GDBusConnection* bus, const char* sender, const char*, const char*,
                                 const char*, GVariant* parameters, gpointer data) {
    const auto* subscription = static_cast<Subscription*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    // The sender is a unique name such as :1.42 while busName is a well-known one, so the owner is
    // looked up for each signal, blocking until the bus answers.
    if (!sender || currentOwner(bus, subscription->source->busName) != sender) return;
    gboolean starts = FALSE;
    g_variant_get(parameters, "(b)", &starts);
    subscription->owner->dispatch(starts);
}

void SessionEvents::dispatch(bool startsSleepOrLock) {
    const auto& callback = startsSleepOrLock ? onSleepOrLock : onWake;
    if (callback) callback();
}

}  // namespace quendra
