/*
 * Turns the stage of an update check into the toast text, icon and display time. Each stage fills
 * in the fields it needs: the version for the release being fetched, installed or already running,
 * the received share for a download, the reason for a failure. Steps that lead on to another step
 * stay up for the long display time, while end results hide after a few seconds.
 */
#include "core/updates/update_check_report.hpp"

#include <algorithm>
#include <cmath>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// A step under way stays until the next one replaces it; a long download reports often.
constexpr double underWaySeconds = 120;

std::string named(const std::string& version) {
    return std::string(AppConfig::appName) + " " + version;
}

}  // namespace

DownloadNotice UpdateCheckReport::notice() const {
    const std::string app(AppConfig::appName);
    switch (stage) {
        case Stage::checking:
            return {"Checking for updates…", IconTone::info, std::nullopt, underWaySeconds};
        case Stage::downloading: {
            // The percentage appears once a share is known. It is clamped and then rounded down,
            // so 0.426 reads "42 %" and 0.999 still reads "99 %"; "100 %" needs the full share.
            std::string text = "Downloading " + named(version) + "…";
            if (received) {
                const double share = std::clamp(*received, 0.0, 1.0);
                text += " " + std::to_string(static_cast<int>(std::floor(share * 100))) + " %";
            }
            return {std::move(text), IconTone::info, std::nullopt, underWaySeconds};
        }
        case Stage::installing:
            return {"Installing " + named(version) + "…", IconTone::info, std::nullopt,
                    underWaySeconds};
        case Stage::restarting:
            return {named(version) + " is installed. Restarting " + app + "…", IconTone::success,
                    std::nullopt, underWaySeconds};
        // Hides after 8 seconds, unlike the immediate restart above, so the toast does not stay up
        // for the length of a recording.
        case Stage::restartAfterRecording:
            return {named(version) + " is installed. " + app +
                        " restarts when the recording ends.",
                    IconTone::success, std::nullopt, 8};
        case Stage::upToDate:
            return {app + " is up to date (version " + version + ").", IconTone::success,
                    std::nullopt, 5};
        case Stage::failed:
            return DownloadNotice{"Couldn't update " + app + ": " + reason, IconTone::error,
                                  std::nullopt, 8};
    }
    return DownloadNotice::info("");
}

}  // namespace quendra
