#pragma once

#include <string>
#include <string_view>

#include "core/configuration/desktop_words.hpp"
#include "core/updates/desktop_update_manifest.hpp"

namespace quendra {

// What the mandatory update screen says about a manifest.
struct MandatoryUpdateTexts {
    std::string title;
    std::string versionLine;
    std::string notes;

    static inline const std::string defaultNotes =
        "This update includes important improvements and fixes for your Quendra " +
        std::string(DesktopWords::desktopApp) +
        ". Click below to install and restart automatically.";

    // The release shown as required is the latest one, not the minimum; blank notes give
    // the default text.
    static MandatoryUpdateTexts of(const DesktopUpdateManifest& manifest,
                                   std::string_view installedVersion,
                                   std::string_view installedBuild);
};

}  // namespace quendra
