/*
 * Connects one meeting recorder to the meeting notepad of each browser window. Recorder events
 * arrive through hooks set at start and go either to the active window, as toasts and errors do,
 * or to all windows, as state, transcript and notices do. The other way, drawer callbacks send a
 * finished meeting or ask for fresh client and template lists, which are fetched through one
 * window, cached here and handed to all. Sign-in changes decide whether the meeting controls show
 * and when the lists are fetched or emptied. The object must be owned by a shared_ptr, since late
 * answers find it through weak references and are dropped without one.
 */
#include "app/application/meeting_workspace.hpp"

#include <algorithm>

#include "app/browser/download_manager.hpp"
#include "core/meeting/meeting_availability.hpp"
#include "core/meeting/meeting_drawer_toggle.hpp"
#include "core/meeting/meeting_recording_toggle.hpp"
#include "core/meeting/meeting_upload_flow.hpp"
#include "core/speech/audio_capture_error.hpp"
#include "platform/base/debug_log.hpp"

namespace quendra {

// The application and the windows are held by reference and must outlive the workspace. The
// sign-in state is a function, asked anew at each use, so no stale copy is kept here. The recorder
// doesn't exist until start().
MeetingWorkspace::MeetingWorkspace(Gtk::Application& application, BrowserWindows& windows,
                                   std::function<const WebAuthSnapshot&()> signedInState)
    : application_(application), windows_(windows), signedInState_(std::move(signedInState)) {}

void MeetingWorkspace::start() {
    commands_ = std::make_unique<MeetingCommands>(application_,
                                                  DownloadManager::userDownloadsDirectory());
    MeetingCommands& meeting = *commands_;
    // The commands belong to this workspace and go with it, so their hooks never outlive it.
    meeting.hasActiveWindow = [this] { return windows_.active() != nullptr; };
    meeting.isAdviserSignedIn = [this] { return isAdviserSignedIn(); };
    meeting.showInfo = [this](const std::string& message) {
        showInActiveToast(DownloadNotice::info(message));
    };
    meeting.openMeetingDrawer = [this] {
        windows_.withActive([this](BrowserWindowController& window) { openDrawer(window); });
    };
    // Unlike the hook above, this one also raises the window, so that the notepad doesn't open
    // behind something else.
    meeting.onShowMeeting = [this] {
        windows_.withActive([this](BrowserWindowController& window) {
            window.present();
            openDrawer(window);
        });
    };
    MeetingRecorderCoordinator& coordinator = recorder();
    coordinator.onError = [this](const std::string& message) {
        // The settings button goes only with refused system audio, as with notices.
        const bool showsSettings =
            message.find(AudioCaptureError::systemAudioPermissionRequired().errorDescription()) !=
            std::string::npos;
        // The message is captured by reference, so this relies on the callback running before
        // withActive returns.
        windows_.withActive([&message, showsSettings](BrowserWindowController& window) {
            window.meetingDrawer().showNotice(message, showsSettings);
            window.downloadToast().present(DownloadNotice::failed(message));
        });
    };
    coordinator.onToast = [this](const std::string& message) {
        showInActiveToast(DownloadNotice::info(message));
    };
    coordinator.onStateChanged = [this] { recorderStateDidChange(); };
    coordinator.onTranscriptChanged = [this] { transcriptDidChange(); };
    // An empty message takes the notice down. The last notice is remembered as well as shown, so
    // that seedDrawer can give it to a window prepared later.
    coordinator.onNotice = [this](const std::string& message, bool showsSettings) {
        notice_ = message.empty() ? std::nullopt : std::optional<std::string>(message);
        noticeShowsSettings_ = showsSettings;
        windows_.forEach([&](BrowserWindowController& window) {
            window.meetingDrawer().showNotice(notice_, showsSettings);
        });
    };
    // The speaker picks one of the two meters, and windows with a closed notepad are skipped.
    // Levels are held to 0 to 1, so 1.3 is drawn as 1.0 and -0.2 as 0.
    coordinator.onAudioLevelChanged = [this](MeetingSpeaker speaker, float level) {
        windows_.forEach([&](BrowserWindowController& window) {
            if (!window.isMeetingDrawerOpen()) return;
            MeetingDrawerView& drawer = window.meetingDrawer();
            (speaker == MeetingSpeaker::adviser ? drawer.adviserMeter() : drawer.clientMeter())
                .setLevel(std::clamp(level, 0.0f, 1.0f));
        });
    };
    coordinator.onFileExported = [this](const std::filesystem::path& file) {
        windows_.withActive(
            [&file](BrowserWindowController& window) { window.downloadToast().show(file); });
    };
    // Once the callbacks are in place, so that the notice saying so reaches the Adviser.
    coordinator.recoverUnfinishedMeeting();
}

// Can be asked before start(): without a recorder the answer is false.
bool MeetingWorkspace::isRecordingActive() const {
    return commands_ && commands_->coordinator().session().state().isActive();
}

bool MeetingWorkspace::isAdviserSignedIn() const {
    return signedInState_().isAuthenticated();
}

void MeetingWorkspace::showInActiveToast(const DownloadNotice& notice) {
    windows_.withActive(
        [&notice](BrowserWindowController& window) { window.downloadToast().present(notice); });
}

void MeetingWorkspace::systemDidWake() {
    if (commands_) recorder().systemDidWake();
}

// Availability depends on the recorder's state, so it is settled first, which may close notepads,
// and the windows are redrawn afterwards. The outside hook runs last, when the windows already
// show the new state.
void MeetingWorkspace::recorderStateDidChange() {
    updateAvailability();
    MeetingRecorderCoordinator& coordinator = recorder();
    // A new meeting, wherever it was started from: no notepad may go on speaking of the
    // one sent before, or keep its send controls hidden.
    const MeetingRecorderState::Kind kind = coordinator.session().state().kind();
    // Going from paused to recording is a resume and must not count as a new meeting, and neither
    // must a repeated report of recording. Only an arrival from some other kind resets the
    // notepads.
    const bool began = kind == MeetingRecorderState::Kind::recording &&
                       lastRecorderKind_ != MeetingRecorderState::Kind::recording &&
                       lastRecorderKind_ != MeetingRecorderState::Kind::paused;
    // Stored only after the comparison above, which needs the kind from the previous change.
    lastRecorderKind_ = kind;
    windows_.forEach([&](BrowserWindowController& window) {
        if (began) window.meetingDrawer().resetUploadState(false);
        window.updateMeetingUI(coordinator);
    });
    if (onRecorderStateChanged) onRecorderStateChanged();
}

// Each change hands over all cues together with each speaker's unfinished text, and closed
// notepads get them too, so one opened later is already up to date.
void MeetingWorkspace::transcriptDidChange() {
    MeetingRecorderCoordinator& coordinator = recorder();
    const MeetingSessionController& session = coordinator.session();
    windows_.forEach([&](BrowserWindowController& window) {
        window.meetingDrawer().renderTranscript(session.cues(), session.partialTextBySpeaker());
        window.updateMeetingUI(coordinator);
    });
}

// The cache decides which of the two lists need fetching, possibly neither. The given window only
// carries the requests: the loading marks and the answers go to the notepads of all windows.
void MeetingWorkspace::refreshLookups(BrowserWindowController& window) {
    const MeetingLookupCache::Refresh refresh = lookups_.beginRefresh();
    DebugLog::note("meeting-lookups",
                   std::string("fetch clients=") + (refresh.clientGroups ? "yes" : "no") +
                       " templates=" + (refresh.fileNoteTemplates ? "yes" : "no"));
    if (refresh.clientGroups) {
        windows_.forEach([](BrowserWindowController& each) {
            each.meetingDrawer().clientSelect().setLoading(true);
        });
        // The answer may come after the workspace is gone, so the callback holds it weakly and
        // then does nothing.
        window.fetchClientGroups([weakSelf = weak_from_this()](auto groups) {
            if (auto self = weakSelf.lock()) self->didFetchClientGroups(std::move(groups));
        });
    }
    if (refresh.fileNoteTemplates) {
        windows_.forEach([](BrowserWindowController& each) {
            each.meetingDrawer().templateSelect().setLoading(true);
        });
        window.fetchFileNoteTemplates([weakSelf = weak_from_this()](auto templates) {
            if (auto self = weakSelf.lock()) self->didFetchFileNoteTemplates(std::move(templates));
        });
    }
}

void MeetingWorkspace::didFetchClientGroups(std::vector<DesktopClientGroupOption> groups) {
    DebugLog::note("meeting-lookups", "clients answered: " + std::to_string(groups.size()));
    const bool stored = lookups_.finishClientGroups(std::move(groups));
    // Read when the answer arrives, not when the request went out, so a client switched to in the
    // meantime is the one passed on.
    const auto activeClient = signedInState_().activeClientGroupId();
    windows_.forEach([&](BrowserWindowController& window) {
        MeetingDrawerView& drawer = window.meetingDrawer();
        // The loading mark goes whether or not the cache took the list. If it didn't, the options
        // already shown stay as they are.
        drawer.clientSelect().setLoading(false);
        if (stored) drawer.setClientOptions(lookups_.clientGroups(), activeClient);
    });
}

void MeetingWorkspace::didFetchFileNoteTemplates(
    std::vector<DesktopFileNoteTemplateOption> templates) {
    DebugLog::note("meeting-lookups", "templates answered: " + std::to_string(templates.size()));
    const bool stored = lookups_.finishFileNoteTemplates(std::move(templates));
    windows_.forEach([&](BrowserWindowController& window) {
        MeetingDrawerView& drawer = window.meetingDrawer();
        // As with the clients, loading ends in either case, and the options change only when the
        // cache has stored the list.
        drawer.templateSelect().setLoading(false);
        if (stored) drawer.setTemplateOptions(lookups_.fileNoteTemplates());
    });
}

// Brings one notepad level with the others from what is kept here: both cached lists, the active
// client and the last notice. Lists not yet fetched are filled in later by the fetch answers,
// which reach all windows.
void MeetingWorkspace::seedDrawer(BrowserWindowController& window) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    drawer.setClientOptions(lookups_.clientGroups(), signedInState_().activeClientGroupId());
    drawer.setTemplateOptions(lookups_.fileNoteTemplates());
    drawer.showNotice(notice_, noticeShowsSettings_);
}

void MeetingWorkspace::wireUploadCallbacks(BrowserWindowController& window) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    // These callbacks are stored in the window's own drawer, so a strong reference to the window
    // in them could keep it alive for good.
    const auto weakSelf = weak_from_this();
    const auto weakWindow = window.weak_from_this();
    // Runs `action` with the workspace and the window while both are there.
    const auto withBoth = [weakSelf, weakWindow](auto action) {
        // The drawer's own arguments follow the workspace and the window: a tap on send passes
        // group, template and consent, and the action receives all five. If either object is gone,
        // the tap does nothing.
        return [weakSelf, weakWindow, action](auto&&... arguments) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (self && window) action(*self, *window, arguments...);
        };
    };
    drawer.onSendToQuendraTapped =
        withBoth([](MeetingWorkspace& self, BrowserWindowController& window,
                    const std::optional<std::string>& groupId,
                    const std::optional<std::string>& templateId, bool consentConfirmed) {
            self.send(window, groupId, templateId, consentConfirmed);
        });
    drawer.onOpenUploadedNoteTapped = withBoth([](MeetingWorkspace&, BrowserWindowController& window,
                                                  const DesktopMeetingUploadResult& result) {
        window.navigateToAppPath(MeetingUploadFlow::resultPath(result));
    });
    drawer.onCopyFollowUpEmailTapped =
        withBoth([](MeetingWorkspace&, BrowserWindowController& window, const std::string& text) {
            window.rootWidget().get_clipboard()->set_text(text);
            window.downloadToast().present(
                DownloadNotice::info(std::string(MeetingUploadFlow::followUpEmailCopiedText)));
        });
    drawer.onRequestLookupRefresh =
        withBoth([](MeetingWorkspace& self, BrowserWindowController& window) {
            self.refreshLookups(window);
        });
}

void MeetingWorkspace::send(BrowserWindowController& window,
                            const std::optional<std::string>& groupId,
                            const std::optional<std::string>& templateId, bool consentConfirmed) {
    // One snapshot serves the check, the upload and the id remembered for the answer, so all three
    // speak of the same meeting even if the recorder moves on.
    const MeetingSessionRecord record = recorder().currentRecordSnapshot();
    MeetingDrawerView& drawer = window.meetingDrawer();
    // Checked before the progress state is set, so an empty meeting leaves only an error in the
    // notepad and no upload begins.
    if (!MeetingUploadFlow::hasSomethingToSend(record)) {
        drawer.showUploadError(std::string(MeetingUploadFlow::nothingToSendMessage));
        return;
    }
    drawer.setUploadInProgress(true);
    window.uploadDesktopMeeting(
        record, groupId, templateId, consentConfirmed,
        [weakSelf = weak_from_this(), weakWindow = window.weak_from_this(),
         sentId = record.id()](BrowserWindowController::UploadOutcome outcome) {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (!self || !window) return;
            self->didUpload(*window, sentId, outcome);
        });
}

// Ends what send() began. A failure shows in both the notepad and a toast and returns early, so
// the recorder is never told that the meeting was sent.
void MeetingWorkspace::didUpload(BrowserWindowController& window, const Uuid& sentId,
                                 const BrowserWindowController::UploadOutcome& outcome) {
    MeetingDrawerView& drawer = window.meetingDrawer();
    if (const auto* error = std::get_if<DesktopApiError>(&outcome)) {
        drawer.showUploadError(error->message);
        window.downloadToast().present(DownloadNotice::failed(error->message));
        return;
    }
    const auto& result = std::get<DesktopMeetingUploadResult>(outcome);
    drawer.setUploadSucceeded(result);
    window.downloadToast().present(
        DownloadNotice::info(std::string(MeetingUploadFlow::successText(result))));
    // Only the meeting that was sent: a new one may have begun while the upload ran.
    MeetingRecorderCoordinator& coordinator = recorder();
    // If meeting A was sent and B began during the upload, the ids differ and B is left alone.
    // With no record in the present state there is nothing to mark either.
    const auto& finished = coordinator.session().state().record();
    if (finished && finished->id() == sentId) coordinator.meetingSent();
}

// Brings a window into the meeting feature: callbacks first, then the lists and notice, then
// availability, state and transcript. Before start() it does nothing, so a window passed in too
// early stays unwired until it is passed again.
void MeetingWorkspace::prepare(BrowserWindowController& window) {
    if (!commands_) return;
    MeetingRecorderCoordinator& coordinator = recorder();
    window.wireMeetingCallbacks(coordinator.weak_from_this());
    wireUploadCallbacks(window);
    seedDrawer(window);
    applyAvailability(window, isAvailable());
    window.updateMeetingUI(coordinator);
    window.meetingDrawer().renderTranscript(coordinator.session().cues(),
                                            coordinator.session().partialTextBySpeaker());
}

// Needs the recorder, so callers must first check that start() has run, as prepare and
// updateAvailability do.
bool MeetingWorkspace::isAvailable() const {
    return MeetingAvailability::isAvailable(isAdviserSignedIn(),
                                            commands_->coordinator().session().state());
}

void MeetingWorkspace::updateAvailability() {
    if (!commands_) return;
    const bool available = isAvailable();
    windows_.forEach(
        [&](BrowserWindowController& window) { applyAvailability(window, available); });
}

// Works one way for the notepad: losing availability closes an open one, but regaining it only
// brings the toolbar control back and opens nothing.
void MeetingWorkspace::applyAvailability(BrowserWindowController& window, bool available) {
    window.setMeetingToolbarVisible(available);
    if (!available && window.isMeetingDrawerOpen()) window.setMeetingDrawerOpen(false, false);
}

void MeetingWorkspace::handleAuthSnapshot(BrowserWindowController& window,
                                          const WebAuthSnapshot& snapshot) {
    if (!commands_) return;
    // This asks the sign-in function, not the snapshot passed in, so the caller must have that
    // function return the new state before calling here.
    updateAvailability();
    if (!snapshot.isAuthenticated()) {
        DebugLog::note("meeting-lookups", "signed out: lists emptied");
        // Both the cache and the lists already on show are emptied. Otherwise the notepads would
        // go on offering the clients and templates of the Adviser who signed out.
        lookups_.clear();
        windows_.forEach([](BrowserWindowController& each) {
            each.meetingDrawer().setClientOptions({}, std::nullopt);
            each.meetingDrawer().setTemplateOptions({});
        });
        return;
    }
    if (lookups_.needsRefresh()) refreshLookups(window);
    const auto& activeClient = snapshot.activeClientGroupId();
    // A missing or empty id means there is no client to follow, and the choice in each notepad is
    // left as it was.
    if (activeClient && !activeClient->empty()) {
        windows_.forEach([&](BrowserWindowController& each) {
            each.meetingDrawer().followActiveClientGroup(*activeClient);
        });
    }
}

// A token gives the lists another chance to load if they still need it. Availability and the
// selected client are left to handleAuthSnapshot.
void MeetingWorkspace::handleAuthToken(BrowserWindowController& window) {
    if (commands_ && lookups_.needsRefresh()) refreshLookups(window);
}

void MeetingWorkspace::toggleDrawer(BrowserWindowController& window) {
    MeetingRecorderCoordinator& coordinator = recorder();
    // The decision is made from the state before anything changes. Being asked to sign in ends the
    // toggle at once, with no fetch and the notepad left as it was.
    const auto decision =
        MeetingDrawerToggle::decide(isAdviserSignedIn(), coordinator.session().state().isActive(),
                                    window.isMeetingDrawerOpen(), lookups_.needsRefresh());
    DebugLog::note("meeting-drawer",
                   std::string("toggle open=") + (window.isMeetingDrawerOpen() ? "yes" : "no") +
                       " refresh=" + (decision.refreshLookupsFirst ? "yes" : "no"));
    if (decision.action == MeetingDrawerToggle::Action::askToSignIn) {
        window.downloadToast().present(
            DownloadNotice::info(std::string(MeetingRecordingToggle::signInMessage)));
        return;
    }
    // Fetching starts before the notepad opens, so that its lists are already marked as loading
    // when it appears.
    if (decision.refreshLookupsFirst) refreshLookups(window);
    window.setMeetingDrawerOpen(decision.action == MeetingDrawerToggle::Action::open, true);
    window.updateMeetingUI(coordinator);
}

// Opens but never closes, so the commands can call it repeatedly. Without a sign-in the notepad
// still opens, only without fetching the lists.
void MeetingWorkspace::openDrawer(BrowserWindowController& window) {
    if (window.isMeetingDrawerOpen()) return;
    if (isAdviserSignedIn() && lookups_.needsRefresh()) refreshLookups(window);
    window.setMeetingDrawerOpen(true, true);
    window.updateMeetingUI(recorder());
}

}  // namespace quendra
