#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/updates/appcast_release.hpp"

namespace quendra {

// Reads the RSS appcast: every item whose enclosure names a bundle address, its length and,
// in the namespace urn:quendra:updates, its version, build and Ed25519 signature. Items
// missing any of them are left out.
struct AppcastReader {
    AppcastReader() = delete;

    static constexpr std::string_view updatesNamespace = "urn:quendra:updates";

    // None when the text is not well-formed XML.
    static std::optional<std::vector<AppcastRelease>> read(std::string_view xml);
};

}  // namespace quendra
