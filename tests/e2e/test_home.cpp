/*
 * Builds a throwaway home folder in which addresses meant for other programs are written down
 * instead of opened. The constructor lays out the folders and installs a shell script as xdg-open
 * and as the default handler for the listed types, and environment() points a child process at
 * them. The script appends to opened-externally.txt, which externalOpens() reads back, so both
 * must use the same file name.
 */
#include "tests/e2e/test_home.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace quendra::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* recorderDesktopId = "quendra-e2e-recorder.desktop";
// Everything the app might hand to another program.
constexpr const char* handledTypes[] = {
    "x-scheme-handler/http",    "x-scheme-handler/https",   "x-scheme-handler/mailto",
    "x-scheme-handler/tel",     "x-scheme-handler/sms",     "x-scheme-handler/facetime",
    "x-scheme-handler/zoommtg", "x-scheme-handler/msteams", "text/html",
};

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TestHome::TestHome() {
    gchar* made = g_dir_make_tmp("quendra-e2e-XXXXXX", nullptr);
    path_ = made ? made : "";
    g_free(made);
    for (const char* folder :
         {".config", ".local/share", ".cache", ".local/state", "Downloads", "runtime", "bin"}) {
        fs::create_directories(path() / folder);
    }
    // The XDG rules want the runtime folder open to its owner alone, so the mode is set outright
    // instead of left to the umask.
    fs::permissions(path() / "runtime", fs::perms::owner_all);
    // Must name the same folder as downloads(), or downloadedFiles() would look elsewhere than the
    // app saves.
    writeFile(path() / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    writeRecorder();
}

TestHome::~TestHome() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!keep_ && !path_.empty()) fs::remove_all(path_, ignored);
}

void TestHome::writeRecorder() const {
    const fs::path recorder = path() / "bin/record-open";
    // Each argument becomes one line, and >> keeps the earlier ones. The address is an argument of
    // printf, not its format, so "a%20b" is written unchanged.
    writeFile(recorder, "#!/bin/sh\nfor address in \"$@\"; do printf '%s\\n' \"$address\" >> '" +
                            (path() / "opened-externally.txt").string() + "'; done\n");
    fs::permissions(recorder, fs::perms::owner_all);
    for (const char* name : {"xdg-open"}) {
        std::error_code ignored;
        fs::create_symlink(recorder, path() / "bin" / name, ignored);
    }
    std::string mimeTypes;
    std::string defaults = "[Default Applications]\n";
    // For the first type this adds "x-scheme-handler/http;" to the MimeType list and
    // "x-scheme-handler/http=quendra-e2e-recorder.desktop" to the defaults.
    for (const char* type : handledTypes) {
        mimeTypes += std::string(type) + ";";
        defaults += std::string(type) + "=" + recorderDesktopId + "\n";
    }
    writeFile(path() / ".local/share/applications" / recorderDesktopId,
              "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" +
                  recorder.string() + " %u\nMimeType=" + mimeTypes + "\n");
    writeFile(path() / ".config/mimeapps.list", defaults);
}

ChildProcess::Environment TestHome::environment() const {
    const char* systemPath = std::getenv("PATH");
    const std::string home = path().string();
    // The home's bin comes first in PATH so that its xdg-open is found before the system's.
    return {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_RUNTIME_DIR", home + "/runtime"},
        {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
        {"PATH", home + "/bin:" + (systemPath ? systemPath : "/usr/bin:/bin")},
        {"BROWSER", home + "/bin/record-open"},
        {"LANG", "C.UTF-8"},
        {"GSETTINGS_BACKEND", "memory"},
    };
}

std::vector<std::string> TestHome::externalOpens() const {
    std::vector<std::string> opened;
    // Until the first address is recorded there is no file; the stream then fails to open and the
    // result is empty.
    std::ifstream lines(path() / "opened-externally.txt");
    for (std::string line; std::getline(lines, line);) opened.push_back(line);
    return opened;
}

std::vector<std::string> TestHome::downloadedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(downloads()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quendra::test
