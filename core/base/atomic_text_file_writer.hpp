#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// Writes a whole new file or nothing: the content goes to a hidden file in the same
// folder and takes the final name only once all of it is on the disk, so a full disk or a
// failing drive never leaves half a file under the name the Adviser looks for. Binary-safe.
struct AtomicTextFileWriter {
    AtomicTextFileWriter() = delete;

    // Empty on success, else the system's description of what failed. A file that already
    // has the name (one that appeared since the name was chosen) is never replaced.
    static std::optional<std::string> write(const std::filesystem::path& destination,
                                            std::string_view content);
};

}  // namespace quendra
