#include "core/updates/appcast_release.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quendra {
namespace {

AppcastRelease release(std::string version, std::string build) {
    return {.version = std::move(version),
            .build = std::move(build),
            .url = "https://downloads.example.com/b.tar.gz",
            .length = 10,
            .ed25519Signature = "c2ln"};
}

TEST(AppcastRelease, PicksTheNewestReleaseNewerThanTheRunningOne) {
    struct Case {
        std::vector<AppcastRelease> releases;
        std::optional<AppcastRelease> expected;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        // The running release itself and older ones are never offered.
        {{release("1.4.0", "40"), release("1.3.9", "99")}, std::nullopt},
        // Same version, newer build.
        {{release("1.4.0", "41")}, release("1.4.0", "41")},
        // Order in the feed does not matter; 1.10 is newer than 1.9.
        {{release("1.9.0", "90"), release("1.10.0", "100"), release("1.5", "50")},
         release("1.10.0", "100")},
        {{release("1.10.0", "100"), release("1.9.0", "90")}, release("1.10.0", "100")},
    };
    for (const auto& [releases, expected] : cases) {
        EXPECT_EQ(AppcastRelease::newestNewerThan(releases, "1.4.0", "40"), expected)
            << releases.size();
    }
}

}  // namespace
}  // namespace quendra
