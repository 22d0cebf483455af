// quendra-demo-server: the bundled demo of the web application on loopback.
//   127.0.0.1 the web application, 127.0.0.2 an identity provider, 127.0.0.3 a foreign site,
// all on one port. Prints "listening on ..." once ready; stops on SIGTERM or SIGINT.

#include <glib-unix.h>
#include <sodium.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "adviser_sessions.hpp"
#include "demo_server.hpp"
#include "demo_switches.hpp"
#include "meeting_routes.hpp"
#include "meeting_uploads.hpp"
#include "navigation_routes.hpp"
#include "sign_in_routes.hpp"
#include "switch_routes.hpp"
#include "update_feed.hpp"
#include "update_routes.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quendra::demo;

struct Options {
    int port = QUENDRA_DEMO_DEFAULT_PORT;
    std::string logPath;
    std::string siteRoot;
    std::string adviserPassword = QUENDRA_DEMO_ADVISER_PASSWORD;
    DemoSwitches switches;
    UpdateFeed::Release installed{QUENDRA_DEMO_INSTALLED_VERSION, QUENDRA_DEMO_INSTALLED_BUILD};
    std::string updateBundlePath;
    std::string signingKeyPath;
};

// An installed server keeps its pages next to it; a built one reads them from the sources.
fs::path defaultSiteRoot() {
    std::error_code error;
    const auto beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "site";
    if (!error && fs::is_directory(beside, error)) return beside;
    return QUENDRA_DEMO_SOURCE_SITE_DIR;
}

// The first line of the file, without its line break.
std::optional<std::string> readPasswordFile(const char* path) {
    std::ifstream stream(path);
    std::string line;
    if (!stream || !std::getline(stream, line)) return std::nullopt;
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

bool applyPasswordOptions(const gchar* password, const gchar* passwordFile, Options& options) {
    if (password && passwordFile) {
        std::cerr << "give --adviser-password or --adviser-password-file, not both\n";
        return false;
    }
    if (password) options.adviserPassword = password;
    if (passwordFile) {
        const auto read = readPasswordFile(passwordFile);
        if (!read) {
            std::cerr << "cannot read a password from " << passwordFile << "\n";
            return false;
        }
        options.adviserPassword = *read;
    }
    if (options.adviserPassword.empty()) {
        std::cerr << "the adviser password must not be empty\n";
        return false;
    }
    return true;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The Ed25519 secret key from a file holding the Base64 of a 32-byte seed or of a 64-byte
// key; without a file, a key made for this run only (its public half is served to tests).
std::optional<std::string> signingKey(const std::string& path) {
    std::string key(crypto_sign_SECRETKEYBYTES, '\0');
    auto* secret = reinterpret_cast<unsigned char*>(key.data());
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    if (path.empty()) {
        crypto_sign_keypair(publicKey, secret);
        return key;
    }
    auto text = readFile(path);
    if (!text) return std::nullopt;
    gsize size = 0;
    guchar* decoded = g_base64_decode(g_strstrip(text->data()), &size);
    std::optional<std::string> result;
    if (size == crypto_sign_SEEDBYTES) {
        crypto_sign_seed_keypair(publicKey, secret, decoded);
        result = key;
    } else if (size == crypto_sign_SECRETKEYBYTES) {
        result = std::string(reinterpret_cast<const char*>(decoded), size);
    }
    sodium_memzero(decoded, size);
    sodium_memzero(text->data(), text->size());
    g_free(decoded);
    return result;
}

bool applySwitches(gchar** assignments, Options& options) {
    for (gchar** assignment = assignments; assignment && *assignment; ++assignment) {
        if (const auto problem = options.switches.set(*assignment)) {
            std::cerr << "--switch: " << *problem << "\nSwitches:\n" << DemoSwitches::usage();
            return false;
        }
    }
    return true;
}

bool parseOptions(int& argc, char**& argv, Options& options) {
    gchar* logPath = nullptr;
    gchar* siteRoot = nullptr;
    gchar* password = nullptr;
    gchar* passwordFile = nullptr;
    gchar** switches = nullptr;
    gchar* installedVersion = nullptr;
    gchar* installedBuild = nullptr;
    gchar* updateBundle = nullptr;
    gchar* signingKeyFile = nullptr;
    GOptionEntry entries[] = {
        {"port", 'p', 0, G_OPTION_ARG_INT, &options.port,
         "Port on every address (0: any free port)", "PORT"},
        {"log", 'l', 0, G_OPTION_ARG_FILENAME, &logPath,
         "Append one JSON line per request received to FILE", "FILE"},
        {"site", 's', 0, G_OPTION_ARG_FILENAME, &siteRoot, "Folder of the pages", "DIR"},
        {"adviser-password", 0, 0, G_OPTION_ARG_STRING, &password,
         "Password of the test adviser (default: the demo password in the README)", "PASSWORD"},
        {"adviser-password-file", 0, 0, G_OPTION_ARG_FILENAME, &passwordFile,
         "Read the test adviser's password from the first line of FILE", "FILE"},
        {"switch", 0, 0, G_OPTION_ARG_STRING_ARRAY, &switches,
         "Start with a switch set, as POST /__demo/switch would (repeatable)", "NAME=VALUE"},
        {"installed-version", 0, 0, G_OPTION_ARG_STRING, &installedVersion,
         "Version of the client the update files compare with (default: this build's)", "VERSION"},
        {"installed-build", 0, 0, G_OPTION_ARG_STRING, &installedBuild,
         "Build number of that client (default: this build's)", "BUILD"},
        {"update-bundle", 0, 0, G_OPTION_ARG_FILENAME, &updateBundle,
         "Serve FILE as the newer release's bundle (default: a small placeholder)", "FILE"},
        {"update-signing-key", 0, 0, G_OPTION_ARG_FILENAME, &signingKeyFile,
         "Sign the bundle with the Ed25519 key in FILE (Base64 seed or secret key; default: "
         "a key made for this run)",
         "FILE"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new("- the demo of the Quendra web application");
    g_option_context_add_main_entries(context, entries, nullptr);
    const std::string switchHelp = "Switches:\n" + DemoSwitches::usage();
    g_option_context_set_description(context, switchHelp.c_str());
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
    if (installedVersion) options.installed.version = installedVersion;
    if (installedBuild) options.installed.build = installedBuild;
    if (updateBundle) options.updateBundlePath = updateBundle;
    if (signingKeyFile) options.signingKeyPath = signingKeyFile;
    ok = ok && applyPasswordOptions(password, passwordFile, options) &&
         applySwitches(switches, options);
    g_free(logPath);
    g_free(siteRoot);
    g_free(password);
    g_free(passwordFile);
    g_strfreev(switches);
    g_free(installedVersion);
    g_free(installedBuild);
    g_free(updateBundle);
    g_free(signingKeyFile);
    return ok;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

}  // namespace

// The newer release's bundle and the key that signs it, as the options name them.
std::optional<UpdateFeed> makeUpdateFeed(const Options& options) {
    const auto bundle =
        options.updateBundlePath.empty()
            ? std::optional<std::string>("Quendra demo update bundle (placeholder)\n")
            : readFile(options.updateBundlePath);
    if (!bundle) {
        std::cerr << "cannot read the update bundle " << options.updateBundlePath << "\n";
        return std::nullopt;
    }
    auto key = signingKey(options.signingKeyPath);
    if (!key) {
        std::cerr << "no Ed25519 key (Base64 of 32 or 64 bytes) in " << options.signingKeyPath
                  << "\n";
        return std::nullopt;
    }
    return UpdateFeed(options.installed, *bundle, std::move(*key));
}

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    if (sodium_init() < 0) {
        std::cerr << "cannot start libsodium\n";
        return 1;
    }
    const auto updateFeed = makeUpdateFeed(options);
    if (!updateFeed) return 2;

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
        AdviserSessions sessions(options.adviserPassword);
        addNavigationRoutes(server);
        MeetingUploads uploads;
        addSignInRoutes(server, sessions);
        addMeetingRoutes(server, sessions, options.switches, uploads);
        addUpdateRoutes(server, *updateFeed, options.switches);
        addSwitchRoutes(server, options.switches);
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
