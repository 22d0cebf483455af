// Handing addresses and files to the desktop: the default handler registered for a
// scheme in the test's own home, and a file manager served on the test's private bus.

#include "app/base/desktop_launcher.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/widgets/download_toast_view.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the main loop until the condition holds or 20 seconds have passed. The iteration blocks
// until some source is ready, so the 50 ms timer is what gets the condition and the deadline
// looked at when nothing else happens.
bool runLoopUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto tick = Glib::signal_timeout().connect([] { return true; }, 50);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    tick.disconnect();
    // Asked once more, so a condition met in the very last iteration still counts.
    return done();
}

// A file that does not exist reads as empty text, which lets a wait poll for a file another
// process has yet to write.
std::string fileText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST(DesktopLauncherTest, AnAddressGoesToTheHandlerRegisteredForItsScheme) {
    const fs::path dataHome = g_get_user_data_dir();
    const fs::path configHome = g_get_user_config_dir();
    const fs::path record = fs::path(g_get_home_dir()) / "mail-handler-received";
    fs::create_directories(dataHome / "applications");
    // The stream is a temporary, so the file is complete and closed when the statement ends. In
    // the Exec line the word sh after the script fills $0, which makes the address put in for %u
    // arrive as $1.
    std::ofstream(dataHome / "applications" / "quendra-test-mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test mail\nMimeType=x-scheme-handler/mailto;\n"
        << "Exec=/bin/sh -c 'printf %s \"$1\" > \"" << record.string() << "\"' sh %u\n";
    // Names the entry by its file name, which must match the one written above.
    std::ofstream(configHome / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/mailto=quendra-test-mail.desktop\n";

    DesktopLauncher::openURI("mailto:adviser@example.com?subject=Review");
    // The handler is a process of its own and writes after openURI has returned, so its file is
    // polled for.
    ASSERT_TRUE(runLoopUntil([&] { return !fileText(record).empty(); }));
    EXPECT_EQ(fileText(record), "mailto:adviser@example.com?subject=Review");
}

// org.freedesktop.FileManager1 on the session bus, recording what it is asked to show.
class FakeFileManager {
  public:
    // The object is registered before the name is requested, so whoever finds the name also finds
    // ShowItems behind it. The name is granted later, through the main loop, which is when owned
    // turns true.
    FakeFileManager() {
        static const char* xml =
            "<node><interface name='org.freedesktop.FileManager1'>"
            "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' "
            "direction='in'/></method>"
            "</interface></node>";
        info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // The functions capture nothing and reach their object through the user data, the `this`
        // given at registration. The object must therefore stay at its address for as long as it
        // is registered.
        static const GDBusInterfaceVTable vtable{
            +[](GDBusConnection*, const char*, const char*, const char*, const char* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
                if (g_strcmp0(method, "ShowItems") == 0) {
                    GVariantIter* uris = nullptr;
                    const char* startup = nullptr;
                    // "as" hands out an iterator that has to be freed below, while "&s" only
                    // borrows text from the parameters; push_back makes the copy that is kept.
                    g_variant_get(parameters, "(as&s)", &uris, &startup);
                    const char* uri = nullptr;
                    while (g_variant_iter_next(uris, "&s", &uri)) {
                        static_cast<FakeFileManager*>(self)->shown.push_back(uri);
                    }
                    g_variant_iter_free(uris);
                }
                // The call must be answered or its sender waits until it times out; null stands
                // for a reply without values.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr,
            nullptr,
            {}};
        objectId_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                                      info_->interfaces[0], &vtable, this, nullptr,
                                                      nullptr);
        nameId_ = g_bus_own_name_on_connection(
            connection_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
            +[](GDBusConnection*, const char*, gpointer self) {
                static_cast<FakeFileManager*>(self)->owned = true;
            },
            nullptr, this, nullptr);
    }
    // Undone in reverse: the name and the object go while the connection they belong to is still
    // held.
    ~FakeFileManager() {
        g_bus_unown_name(nameId_);
        g_dbus_connection_unregister_object(connection_, objectId_);
        g_object_unref(connection_);
        g_dbus_node_info_unref(info_);
    }

    bool owned = false;
    std::vector<std::string> shown;

  private:
    GDBusNodeInfo* info_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    guint objectId_ = 0;
    guint nameId_ = 0;
};

TEST(DesktopLauncherTest, TheToastShowsTheSavedFileInTheFileManager) {
    FakeFileManager fileManager;
    // Before the name is owned, a request to show a file would not reach this object.
    ASSERT_TRUE(runLoopUntil([&] { return fileManager.owned; }));
    // Only a path, no file is made. The space in the name has to be escaped in a URI, so the
    // expected text comes from filename_to_uri.
    const fs::path saved = fs::path(g_get_home_dir()) / "Downloads" / "Report (2).docx";

    DownloadToastView toast;
    toast.show(saved);
    EXPECT_TRUE(toast.isPresented());
    EXPECT_EQ(toast.text(), "Saved Report (2).docx");
    toast.revealInFiles();
    ASSERT_TRUE(runLoopUntil([&] { return !fileManager.shown.empty(); }));
    EXPECT_EQ(fileManager.shown, std::vector<std::string>{Glib::filename_to_uri(saved.string())});
    // Done with, the toast goes.
    EXPECT_FALSE(toast.isPresented());
}

}  // namespace
}  // namespace quendra
