#pragma once

// The real application binary, started by a test on the test's own display and bus,
// and driven the way the desktop drives it: its actions over D-Bus.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "core/configuration/app_config.hpp"

namespace quendra::test {

inline const std::string appId(AppConfig::bundleIdentifier());

class RunningApp {
  public:
    RunningApp() {
        const char* argv[] = {QUENDRA_APP_BINARY, nullptr};
        GError* error = nullptr;
        g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                      nullptr, nullptr, &pid_, &error);
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    ~RunningApp() {
        if (pid_ > 0 && !exited()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (bus_) g_object_unref(bus_);
    }

    bool exited() {
        if (reaped_) return true;
        reaped_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return reaped_;
    }

    bool ownsItsName() const {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", appId.c_str()), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned;
    }

    std::set<std::string> exportedActions() const {
        std::string path = "/" + appId;
        std::replace(path.begin(), path.end(), '.', '/');
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), path.c_str(), "org.gtk.Actions", "List", nullptr,
            G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        std::set<std::string> names;
        if (!reply) return names;
        GVariantIter* iter = nullptr;
        const char* name = nullptr;
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &name)) names.insert(name);
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return names;
    }

    // Whether the app would carry out `action` now, as the desktop asks it.
    std::optional<bool> isActionEnabled(const std::string& action) const {
        std::string path = "/" + appId;
        std::replace(path.begin(), path.end(), '.', '/');
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), path.c_str(), "org.gtk.Actions", "Describe",
            g_variant_new("(s)", action.c_str()), G_VARIANT_TYPE("((bgav))"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply) return std::nullopt;
        gboolean enabled = FALSE;
        g_variant_get(reply, "((bg@av))", &enabled, nullptr, nullptr);
        g_variant_unref(reply);
        return enabled;
    }

  private:
    GPid pid_ = 0;
    bool reaped_ = false;
    GDBusConnection* bus_ = nullptr;
};

// As the desktop's own tool runs it; answers its exit status.
inline int gapplicationAction(const std::string& action) {
    const char* argv[] = {"gapplication", "action", appId.c_str(), action.c_str(), nullptr};
    int status = -1;
    g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 nullptr, nullptr, &status, nullptr);
    return status;
}

}  // namespace quendra::test
