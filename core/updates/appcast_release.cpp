/*
 * Scans the offered releases once and returns a copy of the newest one that beats the running
 * version and build. UpdatePolicy::compare decides both questions, so the list may come in any
 * order.
 */
#include "core/updates/appcast_release.hpp"

#include "core/updates/update_policy.hpp"

namespace quendra {

std::optional<AppcastRelease> AppcastRelease::newestNewerThan(
    std::span<const AppcastRelease> releases, std::string_view currentVersion,
    std::string_view currentBuild) {
    const AppcastRelease* newest = nullptr;
    for (const auto& release : releases) {
        const auto thanCurrent =
            UpdatePolicy::compare(release.version, release.build, currentVersion, currentBuild);
        if (thanCurrent <= 0) continue;
        // The strict comparison keeps the earlier entry when two releases rank equal.
        if (!newest || UpdatePolicy::compare(release.version, release.build, newest->version,
                                             newest->build) > 0) {
            newest = &release;
        }
    }
    if (!newest) return std::nullopt;
    return *newest;
}

}  // namespace quendra
