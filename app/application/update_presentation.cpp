/*
 * Connects the update manager and the bundle's updater to the windows. start() builds the manager,
 * hooks its callbacks and plans the first manifest check; a manifest that makes an update
 * mandatory then comes back through onMandatoryUpdateChanged, is kept in activeMandatoryUpdate_
 * and is shown on every window. Reports from the updater go to that screen or to a toast, and a
 * relaunch records its target before the application quits.
 */
#include "app/application/update_presentation.hpp"

#include "app/base/desktop_launcher.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/build_config.hpp"
#include "platform/updates/app_bundle.hpp"
#include "platform/updates/bundle_updater.hpp"
#include "platform/updates/update_manifest_fetcher.hpp"

namespace quendra {

UpdatePresentation::UpdatePresentation(Glib::RefPtr<Gtk::Application> application,
                                       BrowserWindows& windows)
    : application_(std::move(application)), windows_(windows) {}

// The object must already be owned by a shared_ptr, because the callbacks take weak_from_this()
// here; without an owner they would do nothing.
void UpdatePresentation::start() {
    manager_ = std::make_shared<UpdateManager>(std::make_shared<UpdateManifestFetcher>());
    // Read on each call, so the outer callback may be set after start(). While it is unset, no
    // meeting counts as recording.
    manager_->isMeetingRecordingActive = [weakSelf = weak_from_this()] {
        auto self = weakSelf.lock();
        return self && self->isMeetingRecordingActive && self->isMeetingRecordingActive();
    };
    manager_->onMandatoryUpdateChanged =
        [weakSelf = weak_from_this()](const std::optional<DesktopUpdateManifest>& manifest) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Stored as well as applied, so windows opened later can get it through apply(window).
            // An empty manifest is passed on too, which takes the screen's manifest away.
            self->activeMandatoryUpdate_ = manifest;
            for (const auto& window : self->windows_.all()) self->apply(manifest, *window);
        };
    manager_->onOpenURL = [](const Url& url) { DesktopLauncher::openURI(url.text()); };
    installUpdater();
    Glib::signal_timeout().connect_once(
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) {
                self->manager_->checkMandatoryManifest(true, std::chrono::system_clock::now());
            }
        },
        static_cast<unsigned>(UpdateManager::firstCheckDelay.count()));
}

// Only a bundle of this app updates itself, and only with a key to check releases by.
void UpdatePresentation::installUpdater() {
    const auto bundle = AppBundle::running();
    if (!bundle || build_config::updatePublicKey.empty()) return;
    auto updater = BundleUpdater::create({.bundle = *bundle,
                                          .appcastURL = AppConfig::updateAppcastURL(),
                                          .publicKey = std::string(build_config::updatePublicKey)},
                                         manager_);
    // A check the Adviser asked for answers where they are looking.
    updater->onReport = [weakSelf = weak_from_this()](const UpdateCheckReport& report) {
        if (auto self = weakSelf.lock()) self->showReport(report);
    };
    updater->onRelaunch = [weakSelf = weak_from_this()](const std::filesystem::path& launcher) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Set before quit(), so the target is in place for whoever reads relaunchTarget() once the
        // main loop has ended.
        self->relaunchTarget_ = launcher;
        self->application_->quit();
    };
    // Started before it is handed over, since the move leaves `updater` empty.
    updater->start();
    manager_->setUpdaterController(std::move(updater));
}

// On the mandatory screen, where the Adviser pressed its button; elsewhere in the toast.
void UpdatePresentation::showReport(const UpdateCheckReport& report) {
    const DownloadNotice notice = report.notice();
    // With no mandatory update and no active window, the report is shown nowhere.
    if (activeMandatoryUpdate_) {
        for (const auto& window : windows_.all()) {
            window->mandatoryUpdateView().setStatus(notice.text, notice.tone == IconTone::error);
        }
    } else if (auto window = windows_.active()) {
        window->downloadToast().present(notice);
    }
}

void UpdatePresentation::apply(BrowserWindowController& window) {
    if (activeMandatoryUpdate_) apply(activeMandatoryUpdate_, window);
}

void UpdatePresentation::apply(const std::optional<DesktopUpdateManifest>& manifest,
                               BrowserWindowController& window) {
    // The window keeps these callbacks, so they hold the manager weakly and do not prolong its
    // life. The manifest is copied, so the download button acts on the one this screen was given.
    std::weak_ptr<UpdateManager> manager = manager_;
    window.setMandatoryUpdate(
        manifest,
        [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) self->requestUpdateNow();
        },
        [manager, manifest] {
            if (auto strong = manager.lock()) strong->openManualDownload(manifest);
        });
}

// Needs start() to have run, as manager_ is null before it. A window is brought forward only when
// there is an updater to show its check there.
void UpdatePresentation::requestUpdateNow() {
    if (manager_->updaterController()) {
        if (auto window = windows_.active()) window->present();
    }
    manager_->requestUpdateNow();
}

void UpdatePresentation::checkForUpdates() {
    requestUpdateNow();
    manager_->checkMandatoryManifest(true, std::chrono::system_clock::now());
}

void UpdatePresentation::applicationDidBecomeActive() {
    if (manager_) manager_->checkMandatoryManifest(false, std::chrono::system_clock::now());
}

// Passed on at every recorder change that leaves no meeting active, not just at the end of one. A
// paused meeting still counts as active, so pausing releases nothing.
void UpdatePresentation::meetingRecorderStateChanged() {
    if (manager_ && !(isMeetingRecordingActive && isMeetingRecordingActive()))
        manager_->notifyMeetingRecordingEnded();
}

}  // namespace quendra
