#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/base/url.hpp"
#include "core/updates/desktop_update_manifest.hpp"
#include "core/updates/software_updater.hpp"
#include "core/updates/software_updater_delegate.hpp"
#include "core/updates/update_decision.hpp"
#include "core/updates/update_manifest_fetching.hpp"

namespace quendra {

// Keeps the client current: answers the updater's questions so that nothing interrupts a
// meeting being recorded, and checks the version manifest, reporting when the running
// release must be replaced. Main thread only.
class UpdateManager : public SoftwareUpdaterDelegate,
                      public std::enable_shared_from_this<UpdateManager> {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr std::chrono::seconds manifestCheckInterval{1800};
    static constexpr std::chrono::seconds manifestRequestTimeout{12};
    static constexpr std::chrono::milliseconds firstCheckDelay{1500};
    static constexpr int refusedCheckCode = 1;
    static constexpr std::string_view deferredCheckMessage =
        "Deferred update check while a client meeting is being recorded.";

    explicit UpdateManager(std::shared_ptr<UpdateManifestFetching> fetcher);

    // Absent when the program does not run from a bundle that can update itself.
    const std::shared_ptr<SoftwareUpdater>& updaterController() const { return updaterController_; }
    void setUpdaterController(std::shared_ptr<SoftwareUpdater> updater);

    const std::optional<TimePoint>& lastManifestCheckDate() const { return lastManifestCheckDate_; }
    const std::optional<DesktopUpdateManifest>& pendingMandatoryManifest() const {
        return pendingMandatoryManifest_;
    }
    bool hasPostponedRelaunch() const { return static_cast<bool>(postponedRelaunchBlock_); }

    // Unless forced, at most one fetch per interval; a failed fetch counts too.
    void checkMandatoryManifest(bool force, TimePoint at);
    // Releases what was held back during a recording: a postponed relaunch first, else the
    // mandatory screen.
    void notifyMeetingRecordingEnded();
    // "Update now": the updater's own check, or the manual download without an updater.
    void requestUpdateNow();
    void openManualDownload(const std::optional<DesktopUpdateManifest>& manifest);
    // The manifest's download address when it is a web address, else the downloads page.
    static Url manualDownloadURL(const std::optional<DesktopUpdateManifest>& manifest);

    std::optional<UpdaterError> mayPerformUpdateCheck(CheckKind kind) override;
    bool shouldPostponeRelaunch(std::function<void()> relaunch) override;

    std::function<bool()> isMeetingRecordingActive = [] { return false; };
    // A manifest shows the mandatory update screen, none hides it.
    std::function<void(const std::optional<DesktopUpdateManifest>&)> onMandatoryUpdateChanged;
    // Opens an address with the desktop's default handler.
    std::function<void(const Url&)> onOpenURL;

  private:
    void applyDecision(const UpdateDecision& decision);
    void reportMandatoryUpdate(const std::optional<DesktopUpdateManifest>& manifest);

    std::shared_ptr<UpdateManifestFetching> fetcher_;
    std::shared_ptr<SoftwareUpdater> updaterController_;
    std::optional<TimePoint> lastManifestCheckDate_;
    std::optional<DesktopUpdateManifest> pendingMandatoryManifest_;
    std::function<void()> postponedRelaunchBlock_;
};

}  // namespace quendra
