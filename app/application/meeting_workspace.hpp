#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser/browser_windows.hpp"
#include "app/meeting/meeting_commands.hpp"
#include "core/meeting/meeting_lookup_cache.hpp"
#include "core/security/web_auth_snapshot.hpp"

namespace quendra {

// The meeting recorder and every window's drawer, pill and meeting button: wired to the
// one recorder, seeded with the client and template lists, and sending the meeting.
class MeetingWorkspace : public std::enable_shared_from_this<MeetingWorkspace> {
  public:
    // `signedInState` gives the page's last report of who is signed in.
    MeetingWorkspace(Gtk::Application& application, BrowserWindows& windows,
                     std::function<const WebAuthSnapshot&()> signedInState);

    // The recorder's state changed; `isRecordingActive()` tells whether it still records.
    std::function<void()> onRecorderStateChanged;

    // Builds the recorder and its commands, then takes up a meeting a crash left behind.
    void start();
    bool isStarted() const { return commands_ != nullptr; }
    MeetingRecorderCoordinator& recorder() { return commands_->coordinator(); }
    // A meeting is being recorded or is paused.
    bool isRecordingActive() const;
    const MeetingLookupCache& lookups() const { return lookups_; }

    // A new window's drawer, pill and button: wired to the recorder, seeded from the lists.
    void prepare(BrowserWindowController& window);
    // Shows or hides every window's meeting button; closes drawers where the feature is
    // not available.
    void updateAvailability();
    // Refresh when signed in and follow the page's client; empty everything on sign-out.
    void handleAuthSnapshot(BrowserWindowController& window, const WebAuthSnapshot& snapshot);
    void handleAuthToken(BrowserWindowController& window);
    // The toolbar's meeting button and "Show / Hide Meeting Notepad": open or close the
    // window's drawer, or ask a signed-out Adviser to sign in.
    void toggleDrawer(BrowserWindowController& window);
    // Fetches whichever lookup list is still empty, through that window's page.
    void refreshLookups(BrowserWindowController& window);
    void systemDidWake();

  private:
    bool isAdviserSignedIn() const;
    bool isAvailable() const;
    void recorderStateDidChange();
    void transcriptDidChange();
    void showInActiveToast(const DownloadNotice& notice);
    void openDrawer(BrowserWindowController& window);
    void applyAvailability(BrowserWindowController& window, bool available);
    void seedDrawer(BrowserWindowController& window);
    void wireUploadCallbacks(BrowserWindowController& window);
    void didFetchClientGroups(std::vector<DesktopClientGroupOption> groups);
    void didFetchFileNoteTemplates(std::vector<DesktopFileNoteTemplateOption> templates);
    void send(BrowserWindowController& window, const std::optional<std::string>& groupId,
              const std::optional<std::string>& templateId, bool consentConfirmed);
    void didUpload(BrowserWindowController& window, const Uuid& sentId,
                   const BrowserWindowController::UploadOutcome& outcome);

    Gtk::Application& application_;
    BrowserWindows& windows_;
    std::function<const WebAuthSnapshot&()> signedInState_;
    std::unique_ptr<MeetingCommands> commands_;
    MeetingLookupCache lookups_;
    // The recorder's notice as it stands, for drawers of windows opened after it came (the
    // notice of a meeting recovered at launch comes before the first window).
    std::optional<std::string> notice_;
    bool noticeShowsSettings_ = false;
    MeetingRecorderState::Kind lastRecorderKind_ = MeetingRecorderState::Kind::idle;
};

}  // namespace quendra
