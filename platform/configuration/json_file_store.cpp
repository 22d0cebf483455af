#include "platform/configuration/json_file_store.hpp"

#include <fcntl.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string_view>

#include <glib.h>
#include <glibmm/miscutils.h>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;

// Settings hold flat values; a file nested deeper than this is damaged, and writing it
// back would overflow the stack of the recursive serialiser.
constexpr int maximumDepth = 64;

void debugNote(std::string_view what, const std::string& detail) {
    const char* debug = std::getenv("QUENDRA_DEBUG");
    if (debug && std::string_view(debug) == "1")
        std::cerr << "preferences: " << what << ": " << detail << '\n';
}

// The same file reached through another spelling of its path must give the same store.
fs::path identityOf(const fs::path& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error).lexically_normal();
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute : canonical;
}

// Never replaces an earlier damaged copy. Returns 0 or the errno of the failure.
int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without the no-replace flag: check first, accepting the small race.
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<nlohmann::json> parseObject(const char* text, std::size_t length) {
    bool tooDeep = false;
    auto parsed = nlohmann::json::parse(
        text, text + length,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maximumDepth) tooDeep = true;
            return true;
        },
        false);
    if (tooDeep || !parsed.is_object()) return std::nullopt;
    return parsed;
}

}  // namespace

std::shared_ptr<JsonFileStore> JsonFileStore::shared(const fs::path& file) {
    static std::mutex registryMutex;
    static std::map<fs::path, std::weak_ptr<JsonFileStore>> registry;

    const fs::path identity = identityOf(file);
    std::lock_guard lock(registryMutex);
    std::weak_ptr<JsonFileStore>& entry = registry[identity];
    if (auto existing = entry.lock()) return existing;
    std::shared_ptr<JsonFileStore> store(new JsonFileStore(identity));
    entry = store;
    return store;
}

std::shared_ptr<JsonFileStore> JsonFileStore::standard() {
    return shared(standardPath());
}

fs::path JsonFileStore::standardPath() {
    return fs::path(Glib::get_user_config_dir()) / std::string(AppConfig::bundleIdentifier()) /
           "settings.json";
}

JsonFileStore::JsonFileStore(fs::path file) : file_(std::move(file)) {
    load();
}

void JsonFileStore::load() {
    std::error_code statusError;
    const fs::file_status status = fs::status(file_, statusError);
    if (status.type() == fs::file_type::not_found) return;
    // Anything but a regular file (a folder, a pipe that would block the read) is damaged.
    if (status.type() != fs::file_type::regular) {
        debugNote("not a regular file", file_.string());
        moveDamagedFileAside();
        return;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(file_.c_str(), &contents, &length, &error)) {
        debugNote("unreadable", error->message);
        g_error_free(error);
        moveDamagedFileAside();
        return;
    }
    auto parsed = parseObject(contents, length);
    g_free(contents);
    if (!parsed) {
        debugNote("not a JSON object", file_.string());
        moveDamagedFileAside();
        return;
    }
    values_ = std::move(*parsed);
}

void JsonFileStore::moveDamagedFileAside() const {
    for (std::uint64_t n = 1;; ++n) {
        fs::path aside = file_;
        aside += ".damaged-" + std::to_string(n);
        const int failure = renameWithoutReplacing(file_, aside);
        if (failure == EEXIST) continue;
        if (failure != 0)
            debugNote("could not move the damaged file aside", std::strerror(failure));
        return;
    }
}

void JsonFileStore::save() const {
    const std::string folder = file_.parent_path().string();
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        debugNote("could not create the folder", std::strerror(errno));
        return;
    }
    // Strings set by callers may hold invalid UTF-8; they are written with replacement
    // characters rather than making the whole write throw.
    const std::string text =
        values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    GError* error = nullptr;
    const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                          G_FILE_SET_CONTENTS_DURABLE);
    if (!g_file_set_contents_full(file_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  flags, 0600, &error)) {
        debugNote("could not write", error->message);
        g_error_free(error);
    }
}

std::optional<nlohmann::json> JsonFileStore::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return *found;
}

void JsonFileStore::setValue(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    save();
}

void JsonFileStore::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) save();
}

}  // namespace quendra
