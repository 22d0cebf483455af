#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quendra::demo {

// The demo's pages on disk. Nothing outside the root is ever served: a request path with
// a "." or ".." segment names nothing, and a file reached through a symbolic link counts
// only when the link's target also lies inside the root.
class StaticFiles {
public:
    explicit StaticFiles(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    // The regular file that a decoded request path names inside `folder` (relative to the
    // root); a folder stands for its index.html.
    std::optional<std::filesystem::path> resolve(std::string_view folder,
                                                 std::string_view requestPath) const;

    static std::string_view contentTypeFor(const std::filesystem::path& file);

private:
    std::optional<std::filesystem::path> insideRoot(const std::filesystem::path& path) const;

    std::filesystem::path root_;
};

}  // namespace quendra::demo
