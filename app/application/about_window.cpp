/*
 * Builds the About window once, fills it with the application's identity, links and licence, and
 * then shows or hides that same window for as long as its owner lives. The constructor does all
 * the filling, including the support text that debugInfo() composes, so later calls to present()
 * show the values read at construction. present() only ties the window to the application and a
 * parent before raising it. GTK must be running with a display open before construction, because
 * the support text reads the default display.
 */
#include "app/application/about_window.hpp"

#include <adwaita.h>
#include <webkit/webkit.h>

#include <sstream>
#include <string>

#include "app/browser/download_manager.hpp"
#include "core/configuration/app_config.hpp"
#include "platform/base/debug_log.hpp"
#include "platform/configuration/json_file_store.hpp"

namespace quendra {
namespace {

std::string versionAndBuild() {
    return AppConfig::version() + " (" + AppConfig::buildNumber() + ")";
}

// For example, 4, 12 and 3 give "4.12.3".
std::string dotted(unsigned major, unsigned minor, unsigned micro) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
}

// What a support request needs to know about this installation; nothing the user typed
// and nothing from the page.
std::string debugInfo() {
    std::ostringstream info;
    // The version calls ask the libraries loaded at run time, which can be newer than the headers
    // the program was compiled against. The display's type name tells which windowing backend is
    // in use, such as Wayland or X11.
    info << AppConfig::appName << ' ' << versionAndBuild() << '\n'
         << "Application ID: " << AppConfig::bundleIdentifier() << '\n'
         << "Web application: " << AppConfig::adviserOrigin().text() << '\n'
         << "Downloads folder: " << DownloadManager::userDownloadsDirectory().string() << '\n'
         << "Settings file: " << JsonFileStore::standardPath().string() << '\n'
         << "Diagnostics: "
         << (DebugLog::enabled()
                 ? "on, written to standard error"
                 : "off; start with QUENDRA_DEBUG=1 to write them to standard error")
         << '\n'
         << "Display: " << G_OBJECT_TYPE_NAME(gdk_display_get_default()) << '\n'
         << "GTK "
         << dotted(gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version())
         << '\n'
         << "libadwaita "
         << dotted(adw_get_major_version(), adw_get_minor_version(), adw_get_micro_version())
         << '\n'
         << "WebKitGTK "
         << dotted(webkit_get_major_version(), webkit_get_minor_version(),
                   webkit_get_micro_version())
         << '\n';
    return info.str();
}

}  // namespace

// The setters copy their text, so the temporary strings passed through c_str() need to last only
// for each call.
AboutWindow::AboutWindow() : window_(GTK_WINDOW(adw_about_window_new())) {
    const std::string appName(AppConfig::appName);
    auto* about = ADW_ABOUT_WINDOW(window_);
    adw_about_window_set_application_name(about, appName.c_str());
    adw_about_window_set_application_icon(about,
                                          std::string(AppConfig::bundleIdentifier()).c_str());
    adw_about_window_set_version(about, versionAndBuild().c_str());
    adw_about_window_set_developer_name(about, appName.c_str());
    adw_about_window_set_comments(about,
                                  ("Native Linux app for " + appName + " Advisers.\nConnected to " +
                                   std::string(AppConfig::adviserHost()))
                                      .c_str());
    adw_about_window_set_website(about, AppConfig::adviserOrigin().text().c_str());
    adw_about_window_add_link(about, "Release Downloads",
                              AppConfig::updateDownloadsPageURL().text().c_str());
    const auto downloads = Gio::File::create_for_path(DownloadManager::userDownloadsDirectory());
    adw_about_window_add_link(about, "Downloads Folder", downloads->get_uri().c_str());
    // GTK names no proprietary licence; the text says it.
    adw_about_window_set_license_type(about, GTK_LICENSE_CUSTOM);
    adw_about_window_set_license(
        about, ("Proprietary software of " + appName + ". All rights reserved.").c_str());
    adw_about_window_set_copyright(about, ("\u00a9 " + appName).c_str());
    adw_about_window_set_debug_info(about, debugInfo().c_str());
    adw_about_window_set_debug_info_filename(about, (appName + "-debug-info.txt").c_str());
    // Closing would otherwise destroy the window and leave window_ dangling for the next
    // present().
    gtk_window_set_hide_on_close(window_, TRUE);
}

AboutWindow::~AboutWindow() {
    // GTK keeps its own reference to a toplevel window, so it has to be destroyed explicitly.
    gtk_window_destroy(window_);
}

void AboutWindow::present(const Glib::RefPtr<Gtk::Application>& application, Gtk::Window* parent) {
    // Done on the first showing only; joining the application also emits its window-added signal,
    // through which AppDelegate follows focus.
    if (!gtk_window_get_application(window_)) {
        gtk_window_set_application(window_, application->gobj());
    }
    // The About window may itself be passed as the parent, and a window can't be transient for
    // itself. Without a parent, the previous one is left as it was.
    if (parent && parent->gobj() != window_) gtk_window_set_transient_for(window_, parent->gobj());
    gtk_window_present(window_);
}

}  // namespace quendra
