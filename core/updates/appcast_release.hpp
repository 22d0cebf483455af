#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quendra {

// One release the appcast offers: what it is and how to fetch and check its bundle.
struct AppcastRelease {
    std::string version;
    std::string build;
    std::string url;
    std::uint64_t length = 0;
    // Base64 of the Ed25519 signature of the bundle's bytes.
    std::string ed25519Signature;

    bool operator==(const AppcastRelease&) const = default;

    // The newest release strictly newer than the running one (version first, then build);
    // none when there is nothing newer.
    static std::optional<AppcastRelease> newestNewerThan(std::span<const AppcastRelease> releases,
                                                         std::string_view currentVersion,
                                                         std::string_view currentBuild);
};

}  // namespace quendra
