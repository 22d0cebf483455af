// quendra-demo-server: the bundled demo of the web application on loopback.
//   127.0.0.1 the web application, 127.0.0.2 an identity provider, 127.0.0.3 a foreign site,
// all on one port. Prints "listening on ..." once ready; stops on SIGTERM or SIGINT.

#include <glib-unix.h>
#include <sodium.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include "adviser_sessions.hpp"
#include "demo_options.hpp"
#include "demo_server.hpp"
#include "meeting_routes.hpp"
#include "meeting_uploads.hpp"
#include "navigation_routes.hpp"
#include "sign_in_routes.hpp"
#include "startup_mark_routes.hpp"
#include "switch_routes.hpp"
#include "update_routes.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quendra::demo;

// An installed server keeps its pages next to it; a built one reads them from the sources.
fs::path defaultSiteRoot() {
    std::error_code error;
    // If the link cannot be read, the path shrinks to a relative "site". The error check below
    // keeps that from being looked up in the working directory.
    const auto beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "site";
    if (!error && fs::is_directory(beside, error)) return beside;
    return QUENDRA_DEMO_SOURCE_SITE_DIR;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    // The source stays attached after the signal, so that the g_source_remove calls after the loop
    // still find it.
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = DemoOptions::parse(argc, argv);
    if (!options) return 2;
    // libsodium must be initialised before its other functions are used. It returns 1 when that
    // was already done, so only a negative result is a failure.
    if (sodium_init() < 0) {
        std::cerr << "cannot start libsodium\n";
        return 1;
    }
    std::string problem;
    const auto updateFeed = UpdateFeed::load(options->installed, options->updateBundlePath,
                                             options->signingKeyPath, problem);
    // Options, update feed or log file that cannot be used end with status 2; a failure of
    // libsodium or of listening ends with 1.
    if (!updateFeed) {
        std::cerr << problem << "\n";
        return 2;
    }

    // Stays null without a log path, and the server is then given no log.
    std::unique_ptr<RequestLog> log;
    if (!options->logPath.empty()) {
        log = RequestLog::open(options->logPath);
        if (!log) {
            std::cerr << "cannot open the request log " << options->logPath << "\n";
            return 2;
        }
    }
    const fs::path siteRoot =
        options->siteRoot.empty() ? defaultSiteRoot() : fs::path(options->siteRoot);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int status = 0;
    {
        // The route handlers hold references to the sessions, uploads and switches, so these must
        // live as long as requests can arrive. The inner block destroys the server before the main
        // loop is released.
        DemoServer server(siteRoot, std::move(log));
        AdviserSessions sessions(options->adviserPassword);
        MeetingUploads uploads;
        addNavigationRoutes(server);
        addSignInRoutes(server, sessions, options->switches);
        addMeetingRoutes(server, sessions, options->switches, uploads);
        addUpdateRoutes(server, *updateFeed, options->switches);
        addSwitchRoutes(server, options->switches);
        addStartupMarkRoutes(server);
        std::string error;
        if (server.listen(static_cast<std::uint16_t>(options->port), error)) {
            // GLib runs these callbacks from the main loop and not inside a signal handler, so
            // they may call GLib freely. They are in place before the ready line is printed, so a
            // signal sent on reading it already ends the loop in order.
            const guint onTerm = g_unix_signal_add(SIGTERM, quit, loop);
            const guint onInt = g_unix_signal_add(SIGINT, quit, loop);
            std::cout << "listening on";
            for (const DemoSite site : allDemoSites)
                std::cout << " " << server.hosts().origin(site);
            // The flush matters when the output is a pipe: the reader would otherwise wait for a
            // line still held in the buffer while the loop runs.
            std::cout << std::endl;
            g_main_loop_run(loop);
            g_source_remove(onTerm);
            g_source_remove(onInt);
        } else {
            std::cerr << "cannot listen on " << error << "\n";
            status = 1;
        }
    }
    g_main_loop_unref(loop);
    return status;
}
