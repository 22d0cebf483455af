// quendra-demo-server: the bundled demo of the web application on loopback.
//   127.0.0.1 the web application, 127.0.0.2 an identity provider, 127.0.0.3 a foreign site,
// all on one port. Prints "listening on ..." once ready; stops on SIGTERM or SIGINT.

#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include "demo_server.hpp"
#include "navigation_routes.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quendra::demo;

struct Options {
    int port = QUENDRA_DEMO_DEFAULT_PORT;
    std::string logPath;
    std::string siteRoot;
};

// An installed server keeps its pages next to it; a built one reads them from the sources.
fs::path defaultSiteRoot() {
    std::error_code error;
    const auto beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "site";
    if (!error && fs::is_directory(beside, error)) return beside;
    return QUENDRA_DEMO_SOURCE_SITE_DIR;
}

bool parseOptions(int& argc, char**& argv, Options& options) {
    gchar* logPath = nullptr;
    gchar* siteRoot = nullptr;
    GOptionEntry entries[] = {
        {"port", 'p', 0, G_OPTION_ARG_INT, &options.port,
         "Port on every address (0: any free port)", "PORT"},
        {"log", 'l', 0, G_OPTION_ARG_FILENAME, &logPath,
         "Append one JSON line per request received to FILE", "FILE"},
        {"site", 's', 0, G_OPTION_ARG_FILENAME, &siteRoot, "Folder of the pages", "DIR"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new("- the demo of the Quendra web application");
    g_option_context_add_main_entries(context, entries, nullptr);
    GError* error = nullptr;
    bool ok = g_option_context_parse(context, &argc, &argv, &error);
    if (!ok) {
        std::cerr << error->message << "\n";
        g_error_free(error);
    } else if (options.port < 0 || options.port > 65535) {
        std::cerr << "--port must be between 0 and 65535\n";
        ok = false;
    }
    g_option_context_free(context);
    if (logPath) options.logPath = logPath;
    if (siteRoot) options.siteRoot = siteRoot;
    g_free(logPath);
    g_free(siteRoot);
    return ok;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    std::unique_ptr<RequestLog> log;
    if (!options.logPath.empty()) {
        log = RequestLog::open(options.logPath);
        if (!log) {
            std::cerr << "cannot open the request log " << options.logPath << "\n";
            return 2;
        }
    }
    const fs::path siteRoot =
        options.siteRoot.empty() ? defaultSiteRoot() : fs::path(options.siteRoot);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int status = 0;
    {
        DemoServer server(siteRoot, std::move(log));
        addNavigationRoutes(server);
        std::string error;
        if (server.listen(static_cast<std::uint16_t>(options.port), error)) {
            const guint onTerm = g_unix_signal_add(SIGTERM, quit, loop);
            const guint onInt = g_unix_signal_add(SIGINT, quit, loop);
            std::cout << "listening on";
            for (const DemoSite site : allDemoSites)
                std::cout << " " << server.hosts().origin(site);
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
