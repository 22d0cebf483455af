#include "tests/support/fake_dbus_service.hpp"

#include <gtest/gtest.h>

namespace quendra::testing {
namespace {

void onMethodCall(GDBusConnection*, const char*, const char* path, const char*, const char* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* handler = static_cast<FakeDbusService::Handler*>(data);
    GError* error = nullptr;
    // The reply is used only when the handler leaves `error` unset. Either branch completes the
    // invocation, and take_error also takes ownership of the error.
    GVariant* reply = (*handler)(path, method, parameters, &error);
    if (error) {
        g_dbus_method_invocation_take_error(invocation, error);
    } else {
        g_dbus_method_invocation_return_value(invocation, reply);
    }
}

}  // namespace

FakeDbusService::FakeDbusService(std::string address, std::string name,
                                 std::string introspectionXml, std::vector<std::string> objectPaths,
                                 Handler handler)
    : address_(std::move(address)),
      name_(std::move(name)),
      introspectionXml_(std::move(introspectionXml)),
      objectPaths_(std::move(objectPaths)),
      handler_(std::move(handler)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      thread_([this] { run(); }) {
    std::unique_lock lock(mutex_);
    readyChanged_.wait(lock, [this] { return ready_; });
}

FakeDbusService::~FakeDbusService() {
    // Queues the quit on the service's own context instead of quitting directly: the thread may
    // have set `ready_` without having entered the loop yet, and a quit made before
    // g_main_loop_run would be lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void FakeDbusService::run() {
    // Must come before the objects are registered, since GDBus delivers their calls to the context
    // that is the thread's default at registration.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    // The message is evaluated only when the check fails, so a null `error` is not read on
    // success.
    EXPECT_NE(bus, nullptr) << error->message;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspectionXml_.c_str(), &error);
    EXPECT_NE(node, nullptr) << error->message;
    const GDBusInterfaceVTable vtable{onMethodCall, nullptr, nullptr, {}};
    for (const auto& path : objectPaths_) {
        for (GDBusInterfaceInfo** interface = node->interfaces; *interface; ++interface) {
            g_dbus_connection_register_object(bus, path.c_str(), *interface, &vtable, &handler_,
                                              nullptr, nullptr);
        }
    }
    // The name is requested after the objects are registered, so whoever finds the name finds them
    // too.
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name_.c_str(), 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    EXPECT_NE(owned, nullptr) << error->message;
    if (owned) g_variant_unref(owned);
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    readyChanged_.notify_all();
    g_main_loop_run(loop_);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
}

}  // namespace quendra::testing
