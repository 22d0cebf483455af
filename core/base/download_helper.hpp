#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// File-name rules for everything saved to the Downloads folder: names come from web pages,
// so they are reduced to one safe, storable name before they touch the disk.
struct DownloadHelper {
    DownloadHelper() = delete;

    static constexpr std::string_view fallbackFilename = "Quendra-Download";
    // Linux file systems store at most 255 bytes in one name; longer ones cannot be saved.
    static constexpr std::size_t maxFilenameBytes = 255;

    using FileExists = std::function<bool(const std::filesystem::path&)>;

    // A file, folder or symbolic link (even a broken one) is at this path.
    static bool pathExists(const std::filesystem::path& path);

    // The last path component of name with separators and control characters replaced,
    // without surrounding white space or leading dots, shortened on a character boundary
    // to fit a file name; fallback when nothing is left.
    static std::string sanitizeFilename(std::optional<std::string_view> name,
                                        std::string_view fallback);

    // A path in the directory `in` for the sanitised name that fileExists says is free,
    // numbering "name (2).ext" and onwards on collisions.
    static std::filesystem::path uniqueDestinationURL(
        const std::filesystem::path& in, std::optional<std::string_view> suggestedFilename,
        const FileExists& fileExists = pathExists);
};

}  // namespace quendra
