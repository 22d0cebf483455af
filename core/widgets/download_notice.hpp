#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The toast's icon and tint.
enum class IconTone { success, info, error };

// What the window's toast says about a saved file, a failure or a short confirmation.
struct DownloadNotice {
    std::string text;
    IconTone tone = IconTone::success;
    // With a file the toast offers to show and open it.
    std::optional<std::filesystem::path> file;
    // Seconds until the toast hides itself.
    double autoHideAfter = 5;

    static constexpr std::string_view undecodableText = "Could not decode the downloaded file.";

    static DownloadNotice saved(const std::filesystem::path& file);
    static DownloadNotice failed(std::string message);
    static DownloadNotice info(std::string text);
    // The failure text for a file that could not be written.
    static std::string couldNotSave(const std::filesystem::path& destination,
                                    std::string_view reason);
};

}  // namespace quendra
