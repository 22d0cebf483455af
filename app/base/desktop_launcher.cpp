/*
 * Passes addresses and files to the desktop through GIO. A file is opened by its URI through
 * openURI(), while revealing one asks the file manager over the session bus and falls back to
 * opening its folder. Launch and bus errors end in report() and are not passed to the caller.
 */
#include "app/base/desktop_launcher.hpp"

#include <giomm.h>

#include <iostream>

namespace quendra {
namespace {

void report(const char* what, const Glib::Error& error) {
    // Prints only when QUENDRA_DEBUG is exactly 1; otherwise a failure leaves no trace.
    if (Glib::getenv("QUENDRA_DEBUG") == "1") std::cerr << what << ": " << error.what() << "\n";
}

std::string fileURI(const std::filesystem::path& file) {
    return Gio::File::create_for_path(file.string())->get_uri();
}

}  // namespace

void DesktopLauncher::openURI(const std::string& uri) {
    try {
        Gio::AppInfo::launch_default_for_uri(uri);
    } catch (const Glib::Error& error) {
        report("no handler for an address", error);
    }
}

void DesktopLauncher::openFile(const std::filesystem::path& file) {
    openURI(fileURI(file));
}

void DesktopLauncher::revealFile(const std::filesystem::path& file) {
    // Both URIs are built now and copied into the callbacks, which run after this call has
    // returned.
    const std::string uri = fileURI(file);
    const std::string folder = fileURI(file.parent_path());
    Gio::DBus::Connection::get(
        Gio::DBus::BusType::SESSION, [uri, folder](Glib::RefPtr<Gio::AsyncResult>& result) {
            try {
                auto connection = Gio::DBus::Connection::get_finish(result);
                const auto parameters = Glib::VariantContainerBase::create_tuple(
                    {Glib::Variant<std::vector<Glib::ustring>>::create({uri}),
                     Glib::Variant<Glib::ustring>::create("")});
                connection->call(
                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
                    parameters,
                    [connection, folder](Glib::RefPtr<Gio::AsyncResult>& reply) {
                        try {
                            // Throws when the call failed, for instance because nothing owns the
                            // bus name.
                            connection->call_finish(reply);
                        } catch (const Glib::Error& error) {
                            report("no file manager to show a file", error);
                            openURI(folder);
                        }
                    },
                    "org.freedesktop.FileManager1");
            } catch (const Glib::Error& error) {
                report("no session bus", error);
                openURI(folder);
            }
        });
}

}  // namespace quendra
