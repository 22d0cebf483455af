#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/updates/desktop_update_manifest.hpp"
#include "core/updates/update_decision.hpp"

namespace quendra {

// Version rules for the update manifest. Orderings read "less" when the first release
// is the older one.
struct UpdatePolicy {
    UpdatePolicy() = delete;

    // The numbers of a dotted version text. Blank text is the single number 0; text of
    // only dots has none. Each piece counts by its leading run of ASCII digits ("3b" is 3),
    // and is 0 when that run is missing, holds other numerals or does not fit 64 bits.
    static std::vector<std::int64_t> numericComponents(std::string_view version);
    // Missing trailing components count as 0, so 1.2 and 1.2.0 are the same.
    static std::strong_ordering compareVersions(std::string_view a, std::string_view b);
    // The versions decide; the builds only when the versions are the same.
    static std::strong_ordering compare(std::string_view version, std::string_view build,
                                        std::string_view toVersion, std::string_view toBuild);
    // A release older than the minimum must update whatever the manifest's flag says; one
    // equal to or newer than the latest is up to date even when the flag is set.
    static UpdateDecision evaluate(std::string_view currentVersion, std::string_view currentBuild,
                                   const DesktopUpdateManifest& manifest);
};

}  // namespace quendra
