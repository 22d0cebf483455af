/*
 * Builds decisions through three factories over a private constructor, which keeps the kind and
 * the manifest in step: both update kinds carry a manifest, and up to date carries none.
 */
#include "core/updates/update_decision.hpp"

#include <utility>

namespace quendra {

UpdateDecision::UpdateDecision(Kind kind, std::optional<DesktopUpdateManifest> manifest)
    : kind_(kind), manifest_(std::move(manifest)) {}

UpdateDecision UpdateDecision::optionalUpdate(DesktopUpdateManifest manifest) {
    return {Kind::optionalUpdate, std::move(manifest)};
}

UpdateDecision UpdateDecision::mandatoryUpdate(DesktopUpdateManifest manifest) {
    return {Kind::mandatoryUpdate, std::move(manifest)};
}

UpdateDecision UpdateDecision::upToDate() { return {Kind::upToDate, std::nullopt}; }

}  // namespace quendra
