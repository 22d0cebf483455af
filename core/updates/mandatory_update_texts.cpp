/*
 * Fills in the update screen's title, version line and notes from the manifest and the installed
 * version. Versions and builds are inserted as given, without comparing them.
 */
#include "core/updates/mandatory_update_texts.hpp"

#include "core/base/unicode_text.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {

MandatoryUpdateTexts MandatoryUpdateTexts::of(const DesktopUpdateManifest& manifest,
                                              std::string_view installedVersion,
                                              std::string_view installedBuild) {
    MandatoryUpdateTexts texts;
    texts.title = "Update to " + std::string(AppConfig::appName) + " " + manifest.latestVersion;
    // Installed 1.2 build 7 and latest 1.3 build 9 read "Installed: v1.2 (build 7)  ·  Required:
    // v1.3 (build 9)".
    texts.versionLine = "Installed: v" + std::string(installedVersion) + " (build " +
                        std::string(installedBuild) + ")  \u00B7  Required: v" +
                        manifest.latestVersion + " (build " + manifest.latestBuild + ")";
    // Absent notes become an empty string, so they reach the default text by the same path as
    // blank ones.
    texts.notes = unicode_text::trimmed(manifest.releaseNotes.value_or(""));
    if (texts.notes.empty()) texts.notes = defaultNotes;
    return texts;
}

}  // namespace quendra
