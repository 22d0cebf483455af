#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The maker's small version manifest: the newest release, the oldest one still allowed
// to run, and whether the newest must be installed.
struct DesktopUpdateManifest {
    std::string latestVersion;
    std::string latestBuild;
    std::string minimumVersion;
    std::string minimumBuild;
    bool mandatory = false;
    std::string downloadUrl;
    std::optional<std::string> releaseNotes = std::nullopt;
    // Carried as published, never interpreted.
    std::optional<std::string> publishedAt = std::nullopt;

    bool operator==(const DesktopUpdateManifest&) const = default;

    // Absent when the text is not a JSON object, a required key is missing or any known
    // key holds a value of the wrong type; unknown keys are ignored.
    static std::optional<DesktopUpdateManifest> decode(std::string_view text);
    // The same keys; absent optional fields are left out.
    std::string encode() const;
};

}  // namespace quendra
