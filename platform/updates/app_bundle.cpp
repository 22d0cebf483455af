/*
 * Recognises a complete bundle of this app and replaces the installed one from a downloaded
 * archive. Both uses share one test, at: running applies it to the folder above the program's bin
 * folder, and replaceWith to what it unpacked. A replacement is written, unpacked and compared
 * with the expected release inside a staging folder beside the bundle, and only then swapped in by
 * rename. Until that swap the installed bundle is not touched.
 */
#include "platform/updates/app_bundle.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/configuration/build_config.hpp"

namespace quendra {

namespace fs = std::filesystem;

namespace {

std::optional<nlohmann::json> readInfo(const fs::path& file) {
    std::ifstream stream(file);
    if (!stream) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the same test as an array or a number.
    auto info = nlohmann::json::parse(stream, nullptr, false);
    if (!info.is_object()) return std::nullopt;
    return info;
}

// A missing key and a value that is not a string both give an empty string, so callers need only
// one test.
std::string text(const nlohmann::json& info, const char* key) {
    const auto found = info.find(key);
    return found != info.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool isExecutableFile(const fs::path& file) {
    std::error_code error;
    // The file type is tested first because access with X_OK also succeeds on a folder the user
    // may enter.
    return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

// A fresh folder beside the bundle, so that every rename stays on one file system.
std::optional<fs::path> makeStagingFolder(const fs::path& root) {
    // For a root of /opt/quendra this gives /opt/.quendra.update- followed by six characters.
    std::string pattern =
        (root.parent_path() / ("." + root.filename().string() + ".update-XXXXXX"));
    // The name is filled in within pattern itself, so afterwards it holds the real folder; mode
    // 0700 closes it to other users.
    if (!g_mkdtemp_full(pattern.data(), 0700)) return std::nullopt;
    return fs::path(pattern);
}

bool writeFile(const fs::path& file, std::string_view data) {
    std::ofstream stream(file, std::ios::binary);
    stream.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing writes out the buffered rest, so a full disk shows in the stream state tested next.
    stream.close();
    return static_cast<bool>(stream);
}

bool unpack(const fs::path& archive, const fs::path& into) {
    const std::string archiveText = archive.string();
    const std::string intoText = into.string();
    // The arguments go to tar directly, without a shell, so paths with spaces need no quoting.
    const gchar* argv[] = {"tar",    "--extract",         "--gzip",      "--no-same-owner",
                           "--file", archiveText.c_str(), "--directory", intoText.c_str(),
                           nullptr};
    gint status = 0;
    // A successful spawn only means that tar ran; the wait status tells whether it exited with
    // zero.
    return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                 G_SPAWN_STDERR_TO_DEV_NULL),
                        nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
}

// The one folder the archive holds.
std::optional<fs::path> onlyFolderIn(const fs::path& folder) {
    std::optional<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // A second entry of any kind refuses the archive. The link test is separate because
        // is_directory follows links. An empty or unreadable folder gives nothing as well.
        if (found || !entry.is_directory() || entry.is_symlink()) return std::nullopt;
        found = entry.path();
    }
    return found;
}

// Exchanges the two folders in one step where the file system can; else moves the old one
// aside first, leaving no bundle only for the instant between two renames.
bool swapIn(const fs::path& replacement, const fs::path& root, const fs::path& aside) {
    // After an exchange the old bundle sits at the replacement's path inside the staging folder,
    // where the caller's cleanup removes it.
    if (renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0) {
        return true;
    }
    if (std::rename(root.c_str(), aside.c_str()) != 0) return false;
    if (std::rename(replacement.c_str(), root.c_str()) == 0) return true;
    std::rename(aside.c_str(), root.c_str());
    return false;
}

}  // namespace

AppBundle::AppBundle(fs::path root, std::string version, std::string build)
    : root_(std::move(root)), version_(std::move(version)), build_(std::move(build)) {}

std::optional<AppBundle> AppBundle::running() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // /opt/quendra/bin/quendra-desktop leads to /opt/quendra; a program outside a folder named bin
    // is in no bundle.
    if (error || program.parent_path().filename() != "bin") return std::nullopt;
    return at(program.parent_path().parent_path());
}

std::optional<AppBundle> AppBundle::at(const fs::path& root) {
    const auto info = readInfo(root / infoFileName);
    if (!info || text(*info, "appId") != build_config::appId) return std::nullopt;
    auto version = text(*info, "version");
    auto build = text(*info, "build");
    // Two files of the same name are needed: the launcher in the root and the program in bin.
    if (version.empty() || build.empty() || !isExecutableFile(root / launcherName) ||
        !isExecutableFile(root / "bin" / launcherName)) {
        return std::nullopt;
    }
    return AppBundle(root, std::move(version), std::move(build));
}

std::optional<std::string> AppBundle::replaceWith(std::string_view archive,
                                                  const AppcastRelease& expected) const {
    const auto staging = makeStagingFolder(root_);
    if (!staging) return "cannot make a folder beside the bundle";
    // Whatever happens, the download, anything unpacked and the replaced bundle go.
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(
        &*staging, [](const fs::path* folder) {
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        });
    const fs::path archiveFile = *staging / "bundle.tar.gz";
    const fs::path unpacked = *staging / "unpacked";
    std::error_code error;
    if (!fs::create_directory(unpacked, error) || !writeFile(archiveFile, archive)) {
        return "cannot write the download";
    }
    if (!unpack(archiveFile, unpacked)) return "the download is not a .tar.gz archive";
    const auto folder = onlyFolderIn(unpacked);
    const auto replacement = folder ? at(*folder) : std::nullopt;
    if (!replacement) return "the download holds no complete bundle";
    if (replacement->version() != expected.version || replacement->build() != expected.build) {
        return "the download holds another release than the appcast says";
    }
    if (!swapIn(*folder, root_, *staging / "previous")) return "cannot replace the bundle";
    return std::nullopt;
}

}  // namespace quendra
