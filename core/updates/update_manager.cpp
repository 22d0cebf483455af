/*
 * Fetches and judges the version manifest, and holds back interruptions while a meeting is
 * recorded. A check goes from the interval test through the fetch and the policy to a decision,
 * which shows or hides the mandatory screen. Two things can be waiting when a recording ends: a
 * relaunch handed over by the updater and a mandatory manifest. Both stay in members until the end
 * of the recording is notified.
 */
#include "core/updates/update_manager.hpp"

#include <utility>

#include "core/configuration/app_config.hpp"
#include "core/updates/update_policy.hpp"

namespace quendra {

UpdateManager::UpdateManager(std::shared_ptr<UpdateManifestFetching> fetcher)
    : fetcher_(std::move(fetcher)) {}

void UpdateManager::setUpdaterController(std::shared_ptr<SoftwareUpdater> updater) {
    updaterController_ = std::move(updater);
}

// With the 1800-second interval, a check at 10:00 blocks one at 10:29 but not one at 10:30. One
// stamped 9:50, after the clock went back, goes through.
void UpdateManager::checkMandatoryManifest(bool force, TimePoint at) {
    // A clock set back must not hold checks off until it catches up again.
    if (!force && lastManifestCheckDate_ && at >= *lastManifestCheckDate_ &&
        at - *lastManifestCheckDate_ < manifestCheckInterval) {
        return;
    }
    // Noted before the answer arrives, so a second unforced call during a running fetch is held
    // off as well.
    lastManifestCheckDate_ = at;
    // The callback holds a weak pointer, so a fetch in progress does not keep the manager alive.
    // The manager must be owned by a shared_ptr; otherwise the pointer is empty and the answer is
    // dropped.
    fetcher_->fetch(AppConfig::updateManifestURL(), manifestRequestTimeout,
                    [weak = weak_from_this()](std::optional<std::string> body) {
                        auto self = weak.lock();
                        // Without a usable answer the previous decision stands: a pending
                        // mandatory manifest is neither cleared nor reported again.
                        if (!self || !body) return;
                        const auto manifest = DesktopUpdateManifest::decode(*body);
                        if (!manifest) return;
                        self->applyDecision(UpdatePolicy::evaluate(
                            AppConfig::version(), AppConfig::buildNumber(), *manifest));
                    });
}

void UpdateManager::applyDecision(const UpdateDecision& decision) {
    if (decision.kind() == UpdateDecision::Kind::mandatoryUpdate) {
        // Stored before the recording test, so the end of the recording can still report it.
        pendingMandatoryManifest_ = decision.manifest();
        if (isMeetingRecordingActive()) return;
        reportMandatoryUpdate(pendingMandatoryManifest_);
        return;
    }
    // An optional release is the updater's business; this path only hides the screen.
    pendingMandatoryManifest_.reset();
    reportMandatoryUpdate(std::nullopt);
}

void UpdateManager::reportMandatoryUpdate(const std::optional<DesktopUpdateManifest>& manifest) {
    if (onMandatoryUpdateChanged) onMandatoryUpdateChanged(manifest);
}

void UpdateManager::notifyMeetingRecordingEnded() {
    // The recording state must already read false when this is called, or nothing is released.
    if (isMeetingRecordingActive()) return;
    if (postponedRelaunchBlock_) {
        // The member is emptied before the call, so a nested notification cannot run the same
        // relaunch twice.
        auto relaunch = std::exchange(postponedRelaunchBlock_, nullptr);
        relaunch();
        return;
    }
    if (pendingMandatoryManifest_) reportMandatoryUpdate(pendingMandatoryManifest_);
}

void UpdateManager::requestUpdateNow() {
    if (updaterController_) {
        updaterController_->checkForUpdates();
    } else {
        openManualDownload(pendingMandatoryManifest_);
    }
}

void UpdateManager::openManualDownload(const std::optional<DesktopUpdateManifest>& manifest) {
    if (onOpenURL) onOpenURL(manualDownloadURL(manifest));
}

Url UpdateManager::manualDownloadURL(const std::optional<DesktopUpdateManifest>& manifest) {
    if (manifest) {
        // Handed to the desktop's default handler, so only a web page may come from outside.
        auto url = Url::parse(manifest->downloadUrl);
        // An address that does not parse, or has another scheme, falls through to the downloads
        // page.
        if (url && (url->scheme() == "https" || url->scheme() == "http")) return *url;
    }
    return AppConfig::updateDownloadsPageURL();
}

std::optional<UpdaterError> UpdateManager::mayPerformUpdateCheck(CheckKind kind) {
    // A check the user asked for is allowed even during a recording; the other kinds are refused
    // with an error.
    if (kind == CheckKind::userInitiated || !isMeetingRecordingActive()) return std::nullopt;
    return UpdaterError{AppConfig::updaterErrorDomain(), refusedCheckCode,
                        std::string(deferredCheckMessage)};
}

bool UpdateManager::shouldPostponeRelaunch(std::function<void()> relaunch) {
    // On false the callback is not kept. On true it waits here, and a later one replaces it.
    if (!isMeetingRecordingActive()) return false;
    postponedRelaunchBlock_ = std::move(relaunch);
    return true;
}

}  // namespace quendra
