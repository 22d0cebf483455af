// The real application, started on the test's private bus and display, driven the way
// the desktop drives it: its actions over D-Bus.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/main_menu.hpp"
#include "core/app_config.hpp"
#include "platform/json_file_store.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

// Starts the built application as a child process and steers it from outside through its D-Bus
// name and exported actions. RunningApp owns the process and a bus connection; gapplicationAction
// sends an action as a separate command, and storedShowToolbar reads the effect from the settings
// file. The application needs time to start and to write, so the test waits for the name, the file
// and the exit by polling.
const std::string appId(AppConfig::bundleIdentifier());

class RunningApp {
  public:
    RunningApp() {
        const char* argv[] = {QUENDRA_APP_BINARY, nullptr};
        GError* error = nullptr;
        // G_SPAWN_DO_NOT_REAP_CHILD leaves the child to this class; without it waitpid could not
        // report the exit.
        g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                      nullptr, nullptr, &pid_, &error);
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }
    ~RunningApp() {
        // A pid of 0 means the spawn failed, and a child already reaped no longer owns its pid, so
        // neither may be signalled.
        if (pid_ > 0 && !exited()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (bus_) g_object_unref(bus_);
    }

    // Does not block. The result is kept because a child can be reaped just once: a second waitpid
    // would fail and make an ended process look alive.
    bool exited() {
        if (reaped_) return true;
        reaped_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return reaped_;
    }

    // Asks the bus itself and not the application, so it also works before the application is up.
    // A failed call counts as not owned.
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
        // Turns the identifier into the object path: an id a.b.c gives /a/b/c.
        std::replace(path.begin(), path.end(), '.', '/');
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, appId.c_str(), path.c_str(), "org.gtk.Actions", "List", nullptr,
            G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        std::set<std::string> names;
        if (!reply) return names;
        GVariantIter* iter = nullptr;
        const char* name = nullptr;
        // The iterator and the "&s" names borrow from the reply; the set copies each name before
        // the reply is released.
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &name)) names.insert(name);
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return names;
    }

  private:
    GPid pid_ = 0;
    bool reaped_ = false;
    GDBusConnection* bus_ = nullptr;
};

// As the desktop's own tool runs it; answers its exit status.
int gapplicationAction(const std::string& action) {
    const char* argv[] = {"gapplication", "action", appId.c_str(), action.c_str(), nullptr};
    // Stays -1 if the command cannot be started, so that case is not mistaken for success.
    int status = -1;
    g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 nullptr, nullptr, &status, nullptr);
    return status;
}

std::optional<bool> storedShowToolbar() {
    std::ifstream file(JsonFileStore::standardPath());
    // With exceptions off, a missing or half-written file parses to a discarded value, which is
    // not an object and gives no answer. The caller can simply poll again.
    const auto stored = nlohmann::json::parse(file, nullptr, false);
    if (!stored.is_object() || !stored.contains("qd.settings.showToolbar")) return std::nullopt;
    return stored["qd.settings.showToolbar"].get<bool>();
}

TEST(MainMenuActionsTest, EveryMenuItemIsAnActionTheDesktopCanRun) {
    RunningApp app;
    ASSERT_TRUE(test::runMainContextUntil([&] { return app.ownsItsName(); }));

    const auto exported = app.exportedActions();
    for (const auto& menu : MainMenu::menus()) {
        for (const auto& section : menu.sections) {
            for (const auto& item : section)
                EXPECT_TRUE(exported.contains(item.action)) << item.title;
        }
    }

    EXPECT_EQ(gapplicationAction("toggle-toolbar"), 0);
    // An empty optional is not equal to false, so this waits for a value really stored. The first
    // toggle stores false, the second true.
    EXPECT_TRUE(test::runMainContextUntil([] { return storedShowToolbar() == false; }));
    EXPECT_EQ(gapplicationAction("toggle-toolbar"), 0);
    EXPECT_TRUE(test::runMainContextUntil([] { return storedShowToolbar() == true; }));

    // Closing windows never ends the app; quitting does.
    EXPECT_EQ(gapplicationAction("close-tab"), 0);
    EXPECT_EQ(gapplicationAction("new-window"), 0);
    EXPECT_TRUE(app.ownsItsName());
    EXPECT_EQ(gapplicationAction("quit"), 0);
    EXPECT_TRUE(test::runMainContextUntil([&] { return app.exited(); }));
}

}  // namespace
}  // namespace quendra
