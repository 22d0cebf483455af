#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/browser/browser_windows.hpp"
#include "core/updates/update_check_report.hpp"
#include "core/updates/update_manager.hpp"

namespace quendra {

// Updates as the Adviser meets them: the version manifest's checks, the mandatory update
// screen on every window, the bundle's own updater and the relaunch into a new release.
class UpdatePresentation : public std::enable_shared_from_this<UpdatePresentation> {
  public:
    UpdatePresentation(Glib::RefPtr<Gtk::Application> application, BrowserWindows& windows);

    // Whether a meeting is being recorded or is paused: updates and relaunches wait for it.
    std::function<bool()> isMeetingRecordingActive;

    // Builds the manager (and the updater of a bundle) and plans the first check.
    void start();
    UpdateManager& manager() { return *manager_; }
    // The window's mandatory update screen for the manifest in force, or none.
    void apply(BrowserWindowController& window);
    // "Check for Updates": the updater's own check, or the manual download without one;
    // then a fresh look at the manifest.
    void checkForUpdates();
    // The manifest is read again when it is old.
    void applicationDidBecomeActive();
    // Once no meeting is being recorded, a mandatory update or a relaunch held back
    // during the recording goes ahead.
    void meetingRecorderStateChanged();

    const std::optional<DesktopUpdateManifest>& activeMandatoryUpdate() const {
        return activeMandatoryUpdate_;
    }
    // The launcher of the bundle to start in place of this process once it quits.
    const std::optional<std::filesystem::path>& relaunchTarget() const { return relaunchTarget_; }

  private:
    void installUpdater();
    void apply(const std::optional<DesktopUpdateManifest>& manifest,
               BrowserWindowController& window);
    // "Update now": the application comes to the front for the updater's own check.
    void requestUpdateNow();
    void showReport(const UpdateCheckReport& report);

    Glib::RefPtr<Gtk::Application> application_;
    BrowserWindows& windows_;
    std::shared_ptr<UpdateManager> manager_;
    std::optional<DesktopUpdateManifest> activeMandatoryUpdate_;
    std::optional<std::filesystem::path> relaunchTarget_;
};

}  // namespace quendra
