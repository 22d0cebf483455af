/*
 * Checks the texts built for a compulsory update. The manifests differ only in their release notes
 * and are passed to MandatoryUpdateTexts::of with the same installed version 1.3.0 (41), and the
 * resulting strings are compared in full.
 */
#include "core/updates/mandatory_update_texts.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

DesktopUpdateManifest manifestWithNotes(std::optional<std::string> notes) {
    return {.latestVersion = "1.4.0",
            .latestBuild = "50",
            .minimumVersion = "1.2.0",
            .minimumBuild = "20",
            .mandatory = true,
            .downloadUrl = "https://downloads.example.com/q.tar.gz",
            .releaseNotes = std::move(notes)};
}

TEST(MandatoryUpdateTexts, NameTheLatestReleaseAgainstTheInstalledOne) {
    const auto texts =
        MandatoryUpdateTexts::of(manifestWithNotes("Faster uploads."), "1.3.0", "41");
    EXPECT_EQ(texts.title, "Update to Quendra 1.4.0");
    // The required release comes from latestVersion and latestBuild, 1.4.0 (50); the minimum 1.2.0
    // (20) appears in none of the expected texts.
    EXPECT_EQ(texts.versionLine,
              "Installed: v1.3.0 (build 41)  \u00B7  Required: v1.4.0 (build 50)");
    EXPECT_EQ(texts.notes, "Faster uploads.");
}

TEST(MandatoryUpdateTexts, NotesAreTrimmedAndBlankOrMissingNotesGiveTheDefault) {
    const std::string fallback(MandatoryUpdateTexts::defaultNotes);
    // Notes made of blanks alone trim to nothing and so count as missing, the same as an empty
    // text or nullopt.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, fallback},
        {"", fallback},
        {" \n\t \n", fallback},
        {"\n  Fixes the follow-up email.\n\n", "Fixes the follow-up email."},
    };
    for (const auto& [notes, expected] : cases) {
        EXPECT_EQ(MandatoryUpdateTexts::of(manifestWithNotes(notes), "1.3.0", "41").notes,
                  expected);
    }
}

}  // namespace
}  // namespace quendra
