#pragma once

#include <optional>
#include <string>

#include "core/widgets/download_notice.hpp"

namespace quendra {

// Where a check for updates that the Adviser asked for stands. Such a check answers
// visibly at every step, so the Adviser is never left guessing whether it ran.
struct UpdateCheckReport {
    enum class Stage {
        checking,
        downloading,
        installing,
        // Installed; the app restarts into it now.
        restarting,
        // Installed; the restart waits for the recording to end.
        restartAfterRecording,
        upToDate,
        failed,
    };

    Stage stage = Stage::checking;
    // The release fetched or installed; the running one when up to date.
    std::string version;
    // Share of the download received so far, from 0 to 1.
    std::optional<double> received;
    // Why the check failed, as a sentence.
    std::string reason;

    // What the window's toast says.
    DownloadNotice notice() const;
};

}  // namespace quendra
