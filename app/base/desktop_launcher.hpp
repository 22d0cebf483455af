#pragma once

#include <filesystem>
#include <string>

namespace quendra {

// Hands addresses and files to the desktop: the default browser or the application
// registered for a scheme or file type, and the file manager.
struct DesktopLauncher {
    DesktopLauncher() = delete;

    // Opens the address (or file URI) with the user's default handler.
    static void openURI(const std::string& uri);
    static void openFile(const std::filesystem::path& file);
    // Shows the file selected in a file-manager window; where no file manager answers,
    // opens its folder.
    static void revealFile(const std::filesystem::path& file);
};

}  // namespace quendra
