/*
 * Turns update check reports into notices and compares the text, tone, attached file and hiding
 * time. A table covers the wording case by case, and a last comparison ties the hiding times of a
 * running step and a final answer together without fixing either number.
 */
#include "core/updates/update_check_report.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Stage = UpdateCheckReport::Stage;

// The defaults mean no version, no known progress and no reason, so a case names only what its
// stage uses. The arguments go by position, so a failed report has to pass an empty version and
// nullopt to reach its reason.
UpdateCheckReport at(Stage stage, std::string version = {},
                     std::optional<double> received = std::nullopt, std::string reason = {}) {
    return {stage, std::move(version), received, std::move(reason)};
}

TEST(UpdateCheckReport, EveryStepOfACheckTheAdviserAskedForSaysWhereItStands) {
    struct Case {
        UpdateCheckReport report;
        std::string text;
        IconTone tone;
    };
    // Progress is a fraction: when absent no percentage is shown, while 0.0 shows 0 %. A value of
    // 0.999 is cut down to 99 rather than rounded up, and 1.7 and -0.2 are held at 100 and 0.
    const std::vector<Case> cases = {
        {at(Stage::checking), "Checking for updates…", IconTone::info},
        {at(Stage::downloading, "1.4.0"), "Downloading Quendra 1.4.0…", IconTone::info},
        {at(Stage::downloading, "1.4.0", 0.0), "Downloading Quendra 1.4.0… 0 %", IconTone::info},
        // Never 100 % before the last byte, never past the ends of the scale.
        {at(Stage::downloading, "1.4.0", 0.999), "Downloading Quendra 1.4.0… 99 %", IconTone::info},
        {at(Stage::downloading, "1.4.0", 1.7), "Downloading Quendra 1.4.0… 100 %", IconTone::info},
        {at(Stage::downloading, "1.4.0", -0.2), "Downloading Quendra 1.4.0… 0 %", IconTone::info},
        {at(Stage::installing, "1.4.0"), "Installing Quendra 1.4.0…", IconTone::info},
        {at(Stage::restarting, "1.4.0"), "Quendra 1.4.0 is installed. Restarting Quendra…",
         IconTone::success},
        {at(Stage::restartAfterRecording, "1.4.0"),
         "Quendra 1.4.0 is installed. Quendra restarts when the recording ends.",
         IconTone::success},
        {at(Stage::upToDate, "1.3.0"), "Quendra is up to date (version 1.3.0).", IconTone::success},
        {at(Stage::failed, "", std::nullopt, "The download did not complete."),
         "Couldn't update Quendra: The download did not complete.", IconTone::error},
    };
    for (const auto& c : cases) {
        const DownloadNotice notice = c.report.notice();
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(notice.tone, c.tone) << c.text;
        // An installed release is a success, yet unlike a saved download it brings no file with
        // it.
        EXPECT_FALSE(notice.file.has_value());
    }
    // A step under way stays up until the next one replaces it; an answer goes by itself.
    EXPECT_GT(at(Stage::downloading).notice().autoHideAfter,
              at(Stage::upToDate).notice().autoHideAfter);
}

}  // namespace
}  // namespace quendra
