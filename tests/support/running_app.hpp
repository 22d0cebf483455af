/*
 * Starts the application binary as a child process and talks to it over the session bus. The
 * constructor spawns the child and takes a bus connection, and the queries then make blocking
 * D-Bus calls to the app's name and object path, both derived from its id. Starting does not wait
 * for the app to come up, so early queries may find nobody there and report that as false, empty
 * or no value. The destructor ends a child that is still running.
 */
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
#include "tests/support/main_context.hpp"

namespace quendra::test {

inline const std::string appId(AppConfig::bundleIdentifier());

class RunningApp {
  public:
    // With `automation`, the app answers where its widgets are (QUENDRA_AUTOMATION=1).
    explicit RunningApp(bool automation = false) {
        const char* argv[] = {QUENDRA_APP_BINARY, nullptr};
        gchar** environment = g_get_environ();
        // The call takes over the old list and may return a new one, so the result must be kept.
        // The test's own environment stays unchanged.
        if (automation) environment = g_environ_setenv(environment, "QUENDRA_AUTOMATION", "1", TRUE);
        GError* error = nullptr;
        // Without the do-not-reap flag GLib would leave the app no direct child of the test, and
        // `waitpid` could not tell when it ends.
        g_spawn_async(nullptr, const_cast<char**>(argv), environment, G_SPAWN_DO_NOT_REAP_CHILD,
                      nullptr, nullptr, &pid_, &error);
        g_strfreev(environment);
        // The failure is recorded but does not stop the test; `pid_` stays 0, so the destructor
        // signals nothing.
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    ~RunningApp() {
        // `exited()` goes first because a reaped pid may already belong to another process. The
        // wait after SIGTERM blocks until the app has ended.
        if (pid_ > 0 && !exited()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (bus_) g_object_unref(bus_);
    }

    // `waitpid` hands over a child's end only once, so the result is kept in `reaped_` for later
    // calls. While the app runs, WNOHANG makes it return 0 at once.
    bool exited() {
        if (reaped_) return true;
        reaped_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return reaped_;
    }

    // Asks the bus itself, not the app, so the answer does not depend on the app responding.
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
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), objectPath().c_str(), "org.gtk.Actions", "List", nullptr,
            G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        std::set<std::string> names;
        if (!reply) return names;
        GVariantIter* iter = nullptr;
        const char* name = nullptr;
        // "&s" below lends pointers into the reply; the set copies each name before the reply is
        // released.
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &name)) names.insert(name);
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return names;
    }

    // Whether the app would carry out `action` now, as the desktop asks it.
    std::optional<bool> isActionEnabled(const std::string& action) const {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), objectPath().c_str(), "org.gtk.Actions", "Describe",
            g_variant_new("(s)", action.c_str()), G_VARIANT_TYPE("((bgav))"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply) return std::nullopt;
        gboolean enabled = FALSE;
        g_variant_get(reply, "((bg@av))", &enabled, nullptr, nullptr);
        g_variant_unref(reply);
        return enabled;
    }

    // Whether the active window shows a widget with exactly this text; none when the app
    // gave no answer. Needs the app started with automation.
    std::optional<bool> showsText(const std::string& text) const {
        // For the text "Save" the prefix is "|native:Save|". The answer "|native:Save|missing"
        // gives false, any other ending gives true, and an answer about another text is passed
        // over.
        const std::string element = "native:" + text;
        const std::string prefix = "|" + element + "|";
        GVariantBuilder parameters;
        g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
        g_variant_builder_add(&parameters, "v", g_variant_new("(ss)", "", element.c_str()));
        GVariantBuilder platformData;
        g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
        GVariant* done = g_dbus_connection_call_sync(
            bus_, appId.c_str(), objectPath().c_str(), "org.gtk.Actions", "Activate",
            g_variant_new("(sava{sv})", "automation-locate", &parameters, &platformData), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!done) return std::nullopt;
        g_variant_unref(done);
        std::string answer;
        // The result is read from the action's state, not from the reply to Activate, so the state
        // is polled until it starts with the prefix.
        const bool answered = runMainContextUntil([&] {
            answer = actionState("automation-locate");
            return answer.starts_with(prefix);
        });
        if (!answered) return std::nullopt;
        return answer != prefix + "missing";
    }

  private:
    // An id such as "a.b.C" becomes "/a/b/C".
    static std::string objectPath() {
        std::string path = "/" + appId;
        std::replace(path.begin(), path.end(), '.', '/');
        return path;
    }

    // The text state of `action`, "" when it has none.
    std::string actionState(const std::string& action) const {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), objectPath().c_str(), "org.gtk.Actions", "Describe",
            g_variant_new("(s)", action.c_str()), G_VARIANT_TYPE("((bgav))"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply) return "";
        GVariantIter* states = nullptr;
        g_variant_get(reply, "((bgav))", nullptr, nullptr, &states);
        std::string text;
        // The state comes as an array that is empty for a stateless action, and its element is a
        // variant box to be opened before the type check.
        if (GVariant* state = states ? g_variant_iter_next_value(states) : nullptr) {
            GVariant* value = g_variant_get_variant(state);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                text = g_variant_get_string(value, nullptr);
            g_variant_unref(value);
            g_variant_unref(state);
        }
        if (states) g_variant_iter_free(states);
        g_variant_unref(reply);
        return text;
    }

    GPid pid_ = 0;
    bool reaped_ = false;
    GDBusConnection* bus_ = nullptr;
};

// As the desktop's own tool runs it; answers its exit status.
inline int gapplicationAction(const std::string& action) {
    // Blocks until the tool ends; the status stays -1 when it cannot be started.
    const char* argv[] = {"gapplication", "action", appId.c_str(), action.c_str(), nullptr};
    int status = -1;
    g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 nullptr, nullptr, &status, nullptr);
    return status;
}

}  // namespace quendra::test
