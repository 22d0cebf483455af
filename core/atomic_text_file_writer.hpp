#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// Writes a whole text file or nothing: the text goes to a hidden file in the same folder,
// which takes the final name only once everything is on disk, so a full disk or a failing
// drive never leaves half a file under the name the Adviser looks for.
struct AtomicTextFileWriter {
    AtomicTextFileWriter() = delete;

    // Empty on success, else the system's description of what failed. An existing file at
    // `destination` is replaced.
    static std::optional<std::string> write(const std::filesystem::path& destination,
                                            std::string_view content);
};

}  // namespace quendra
