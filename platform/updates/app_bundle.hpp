#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/updates/appcast_release.hpp"

namespace quendra {

// The self-contained folder the app runs from when installed per user: the program in
// bin/, the launcher beside bundle-info.json, which names the app, its version and build,
// and the desktop files under share/. The updater replaces the whole folder at once.
class AppBundle {
  public:
    static constexpr std::string_view infoFileName = "bundle-info.json";
    static constexpr std::string_view launcherName = "quendra-desktop";

    // The bundle the running program sits in; none for a system install or a build tree.
    static std::optional<AppBundle> running();
    // The folder at `root` when it is a complete bundle of this app.
    static std::optional<AppBundle> at(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    const std::string& version() const { return version_; }
    const std::string& build() const { return build_; }
    std::filesystem::path launcher() const { return root_ / launcherName; }

    // Unpacks a checked .tar.gz beside the bundle and swaps the result in with one rename,
    // once it is a complete bundle of `expected`'s version and build; the old folder is
    // removed. On failure the reason, and the installed bundle is as it was.
    std::optional<std::string> replaceWith(std::string_view archive,
                                           const AppcastRelease& expected) const;

  private:
    AppBundle(std::filesystem::path root, std::string version, std::string build);

    std::filesystem::path root_;
    std::string version_;
    std::string build_;
};

}  // namespace quendra
