/*
 * Finds out over D-Bus whether the current user has an enrolled finger. The blocking function
 * opens its own bus connection, asks the manager for the default reader and then asks that reader
 * for the user's fingers; a null at any step leaves the answer at false. The other function runs
 * the blocking one in a GTask worker thread, with the address and the callback travelling as task
 * data.
 */
#include "platform/security/fingerprint_enrollment.hpp"

#include <gio/gio.h>
#include <pwd.h>
#include <unistd.h>

namespace quendra {
namespace {

constexpr const char* kDaemon = "net.reactivated.Fprint";
// Applies to each call separately, not to the whole query.
constexpr int kTimeoutMs = 1000;

// Returns a reply the caller must unref, or null on failure, which includes a reply that is not of
// replyType.
GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* parameters, const char* replyType) {
    return g_dbus_connection_call_sync(bus, kDaemon, path, interface, method, parameters,
                                       G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                       kTimeoutMs, nullptr, nullptr);
}

}  // namespace

bool hasEnrolledFingerprint(const std::string& systemBusAddress) {
    const passwd* user = getpwuid(getuid());
    if (!user) return false;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        systemBusAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus) return false;
    bool enrolled = false;
    if (GVariant* device =
            call(bus, "/net/reactivated/Fprint/Manager", "net.reactivated.Fprint.Manager",
                 "GetDefaultDevice", nullptr, "(o)")) {
        const char* path = nullptr;
        // The & borrows the string inside device, so device is released only after the last use of
        // path.
        g_variant_get(device, "(&o)", &path);
        if (GVariant* fingers =
                call(bus, path, "net.reactivated.Fprint.Device", "ListEnrolledFingers",
                     g_variant_new("(s)", user->pw_name), "(as)")) {
            // The reply is a tuple holding one array: two names give a count of 2 and so true, an
            // empty array gives false.
            GVariant* list = g_variant_get_child_value(fingers, 0);
            enrolled = g_variant_n_children(list) > 0;
            g_variant_unref(list);
            g_variant_unref(fingers);
        }
        g_variant_unref(device);
    }
    g_object_unref(bus);
    return enrolled;
}

void queryEnrolledFingerprint(const std::string& systemBusAddress,
                              std::function<void(bool enrolled)> answer) {
    struct Query {
        std::string address;
        std::function<void(bool)> answer;
    };
    GTask* task = g_task_new(
        nullptr, nullptr,
        +[](GObject*, GAsyncResult* result, gpointer) {
            auto* query = static_cast<Query*>(g_task_get_task_data(G_TASK(result)));
            const bool enrolled = g_task_propagate_boolean(G_TASK(result), nullptr);
            query->answer(enrolled);
        },
        nullptr);
    g_task_set_task_data(task, new Query{systemBusAddress, std::move(answer)},
                         +[](gpointer data) { delete static_cast<Query*>(data); });
    g_task_run_in_thread(task, +[](GTask* task, gpointer, gpointer data, GCancellable*) {
        g_task_return_boolean(task, hasEnrolledFingerprint(static_cast<Query*>(data)->address));
    });
    // The running task keeps its own reference until the callback has returned, so the Query lives
    // that long too.
    g_object_unref(task);
}

}  // namespace quendra
