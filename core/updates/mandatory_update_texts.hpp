#pragma once

#include <string>
#include <string_view>

#include "core/updates/desktop_update_manifest.hpp"

namespace quendra {

// What the mandatory update screen says about a manifest.
struct MandatoryUpdateTexts {
    std::string title;
    std::string versionLine;
    std::string notes;

    static constexpr std::string_view defaultNotes =
        "This update includes important improvements and fixes for your Quendra Mac app. Click "
        "below to install and restart automatically.";

    // The release shown as required is the latest one, not the minimum; blank notes give
    // the default text.
    static MandatoryUpdateTexts of(const DesktopUpdateManifest& manifest,
                                   std::string_view installedVersion,
                                   std::string_view installedBuild);
};

}  // namespace quendra
