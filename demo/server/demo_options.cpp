/*
 * Turns the command line into a DemoOptions, or prints the reason on stderr and returns none. GLib
 * writes the values into local C strings, except the port, which goes straight into the result.
 * After parsing, the port range is checked and the strings that were given replace the defaults.
 * The password and the switches come last, since they have rules of their own.
 */
#include "demo_options.hpp"

#include <glib.h>

#include <fstream>
#include <iostream>

namespace quendra::demo {

namespace {

// The first line of the file, without its line break.
std::optional<std::string> readPasswordFile(const char* path) {
    std::ifstream stream(path);
    std::string line;
    // An unreadable or completely empty file gives none; a blank first line gives an empty
    // password, which applyPassword then refuses.
    if (!stream || !std::getline(stream, line)) return std::nullopt;
    // getline drops only the line feed, so a file with CRLF line ends would otherwise leave a
    // carriage return at the end of the password.
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

bool applyPassword(const gchar* password, const gchar* passwordFile, DemoOptions& options) {
    // This tests whether the options were given, not what they hold: even an empty
    // --adviser-password counts.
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
    // Checked after both sources, so an empty default from the build is refused too.
    if (options.adviserPassword.empty()) {
        std::cerr << "the adviser password must not be empty\n";
        return false;
    }
    return true;
}

bool applySwitches(gchar** assignments, DemoOptions& options) {
    // Without any --switch the array is null; otherwise a null entry ends it.
    for (gchar** assignment = assignments; assignment && *assignment; ++assignment) {
        // Assignments apply in the order given, up to the first problem. Those already made have
        // no effect then, because parse drops the whole options object.
        if (const auto problem = options.switches.set(*assignment)) {
            std::cerr << "--switch: " << *problem << "\nSwitches:\n" << DemoSwitches::usage();
            return false;
        }
    }
    return true;
}

void assignIfGiven(const gchar* value, std::string& field) {
    // Null means the option was not given and the default stays; an empty string that was given
    // does replace it.
    if (value) field = value;
}

}  // namespace

std::optional<DemoOptions> DemoOptions::parse(int& argc, char**& argv) {
    DemoOptions options;
    // These strings are freed on each return below, early ones included, so whatever must outlive
    // parse is copied into a std::string.
    g_autofree gchar* logPath = nullptr;
    g_autofree gchar* siteRoot = nullptr;
    g_autofree gchar* password = nullptr;
    g_autofree gchar* passwordFile = nullptr;
    g_auto(GStrv) switches = nullptr;
    g_autofree gchar* installedVersion = nullptr;
    g_autofree gchar* installedBuild = nullptr;
    g_autofree gchar* updateBundle = nullptr;
    g_autofree gchar* signingKey = nullptr;
    // The entries hold the addresses of the locals above, so parsing must happen while those
    // exist. The row of nulls ends the list.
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
        {"update-signing-key", 0, 0, G_OPTION_ARG_FILENAME, &signingKey,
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
    g_option_context_free(context);
    if (!ok) {
        std::cerr << error->message << "\n";
        g_error_free(error);
        return std::nullopt;
    }
    // GLib accepts any int here, but a port has 16 bits: narrowed to that, 65536 would become 0,
    // which means any free port.
    if (options.port < 0 || options.port > 65535) {
        std::cerr << "--port must be between 0 and 65535\n";
        return std::nullopt;
    }
    assignIfGiven(logPath, options.logPath);
    assignIfGiven(siteRoot, options.siteRoot);
    assignIfGiven(installedVersion, options.installed.version);
    assignIfGiven(installedBuild, options.installed.build);
    assignIfGiven(updateBundle, options.updateBundlePath);
    assignIfGiven(signingKey, options.signingKeyPath);
    if (!applyPassword(password, passwordFile, options) || !applySwitches(switches, options)) {
        return std::nullopt;
    }
    return options;
}

}  // namespace quendra::demo
