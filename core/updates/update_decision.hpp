#pragma once

#include <optional>

#include "core/updates/desktop_update_manifest.hpp"

namespace quendra {

// What the running release should do about the manifest.
class UpdateDecision {
public:
    enum class Kind {
        // A newer release exists; installing it is the user's choice.
        optionalUpdate,
        // The running release may not be used any longer.
        mandatoryUpdate,
        upToDate,
    };

    static UpdateDecision optionalUpdate(DesktopUpdateManifest manifest);
    static UpdateDecision mandatoryUpdate(DesktopUpdateManifest manifest);
    static UpdateDecision upToDate();

    Kind kind() const { return kind_; }
    // Present for both kinds of update, absent when up to date.
    const std::optional<DesktopUpdateManifest>& manifest() const { return manifest_; }

    bool operator==(const UpdateDecision&) const = default;

private:
    UpdateDecision(Kind kind, std::optional<DesktopUpdateManifest> manifest);

    Kind kind_;
    std::optional<DesktopUpdateManifest> manifest_;
};

}  // namespace quendra
