// The window's part of the meeting workspace: its drawer, pill and toolbar button, and
// the meeting API reached through its page.
#include "app/browser/browser_window_controller.hpp"

#include "app/meeting/discard_meeting_dialog.hpp"
#include "app/widgets/accessible_label.hpp"
#include "core/meeting/desktop_api_client.hpp"
#include "core/meeting/live_word_count.hpp"
#include "core/meeting/meeting_toolbar_button_presentation.hpp"

namespace quendra {
namespace {

// Hands `value` to `completion` from the main loop: the page's answer may arrive inside a
// script callback or a message handler, where nothing should be rebuilt yet.
template <class Value>
void completeLater(std::function<void(Value)> completion, Value value) {
    // The slot runs once, so the lambda is mutable and gives `value` away by move; a captured
    // value in a const lambda would have to be copied. `Value` is deduced from both arguments, so
    // the completion's parameter and the value passed must have exactly the same type.
    Glib::signal_idle().connect_once(
        [completion = std::move(completion), value = std::move(value)]() mutable {
            completion(std::move(value));
        });
}

}  // namespace

// Leaves the workspace in its closed state: the revealer is both unrevealed and invisible, and the
// pill is hidden. The handlers set here only open and close the drawer; those that reach the
// recorder come from wireMeetingCallbacks.
void BrowserWindowController::setupMeetingWorkspace() {
    // Fixed at its width: what expands inside the drawer must not take space from the page.
    meetingDrawer_.set_size_request(meetingDrawerWidth, -1);
    meetingDrawer_.set_hexpand(false);
    meetingDrawerRevealer_.set_hexpand(false);
    // Collapse and close do the same thing. Neither touches the recorder, so a running meeting
    // goes on behind the closed drawer.
    meetingDrawer_.onCollapseTapped = [this] { setMeetingDrawerOpen(false, true); };
    meetingDrawer_.onCloseTapped = [this] { setMeetingDrawerOpen(false, true); };
    meetingDrawerRevealer_.set_transition_type(Gtk::RevealerTransitionType::SLIDE_LEFT);
    meetingDrawerRevealer_.set_child(meetingDrawer_);
    meetingDrawerRevealer_.set_reveal_child(false);
    meetingDrawerRevealer_.set_visible(false);
    // The child-revealed property turns false only when the closing slide has ended. Hiding the
    // revealer here, and not in setMeetingDrawerOpen, lets the slide be seen to its end.
    meetingDrawerRevealer_.property_child_revealed().signal_changed().connect([this] {
        // A closing slide may end after the drawer was opened again.
        if (!meetingDrawerRevealer_.get_child_revealed() && !isMeetingDrawerOpen_)
            meetingDrawerRevealer_.set_visible(false);
    });
    collapsedMeetingPill_.set_halign(Gtk::Align::END);
    collapsedMeetingPill_.set_valign(Gtk::Align::END);
    collapsedMeetingPill_.set_margin_end(meetingPillInset);
    collapsedMeetingPill_.set_margin_bottom(meetingPillInset);
    collapsedMeetingPill_.set_visible(false);
    collapsedMeetingPill_.onExpand = [this] { setMeetingDrawerOpen(true, true); };
    // As an overlay the pill floats over the page's lower end corner and takes no layout space
    // from it.
    pageOverlay_.add_overlay(collapsedMeetingPill_);
}

// Connects the drawer and the pill to the recorder. The handlers hold it weakly, so the widgets
// don't keep it alive, and once it is gone a tap does nothing. Each handler is assigned, so a
// later call with another coordinator replaces the earlier wiring.
void BrowserWindowController::wireMeetingCallbacks(
    std::weak_ptr<MeetingRecorderCoordinator> coordinator) {
    // Runs `action` on the recorder while it is there.
    const auto onRecorder = [coordinator](auto action) {
        return [coordinator, action](auto&&... arguments) {
            // The locked pointer keeps the recorder alive until the action returns, even if its
            // other owners let go meanwhile. The arguments are passed on as named values, so
            // nothing is moved out of them.
            if (auto recorder = coordinator.lock()) action(*recorder, arguments...);
        };
    };
    meetingDrawer_.onStartTapped =
        onRecorder([](MeetingRecorderCoordinator& recorder, const std::string& title,
                      MeetingCaptureMode mode) {
            // A start tap during an active meeting is ignored, so it can't begin a second
            // recording over the first.
            if (!recorder.session().state().isActive()) recorder.startRecording(title, mode);
        });
    meetingDrawer_.onModeChanged = onRecorder(
        [](MeetingRecorderCoordinator& recorder, MeetingCaptureMode mode) { recorder.setMode(mode); });
    meetingDrawer_.onPauseToggleTapped =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.togglePauseResume(); });
    meetingDrawer_.onStopTapped =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.stopRecording(); });
    meetingDrawer_.onCopyTapped = onRecorder(
        [](MeetingRecorderCoordinator& recorder) { recorder.copyMarkdownToClipboard(); });
    meetingDrawer_.onSaveVttTapped =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.exportWebVTT(); });
    meetingDrawer_.onSaveMdTapped =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.exportMarkdown(); });
    meetingDrawer_.onNewMeetingTapped = onRecorder([this, coordinator](
                                                       MeetingRecorderCoordinator& recorder) {
        // Without unsent work the reset happens at once; otherwise it waits for the dialog's
        // callback. That callback takes the weak pointer and locks it again, because the
        // `recorder` reference is good only for the length of this call.
        if (!recorder.newMeetingDropsUnsentWork()) return recorder.resetForNewMeeting();
        DiscardMeetingDialog::ask(window(), [coordinator] {
            if (auto recorder = coordinator.lock()) recorder->resetForNewMeeting();
        });
    });
    // Notes alone can make a meeting worth sending: the drawer re-renders at once so that its
    // send controls appear without waiting for the next change of the recorder.
    meetingDrawer_.onNotesChanged =
        onRecorder([this](MeetingRecorderCoordinator& recorder, const std::string& text) {
            // The notes are stored first because updateMeetingUI renders the drawer from the
            // session's notes; the other order would draw the previous text.
            recorder.setAdviserNotes(text);
            updateMeetingUI(recorder);
        });
    meetingDrawer_.onTitleChanged =
        onRecorder([](MeetingRecorderCoordinator& recorder, const std::string& text) {
            recorder.setTitle(text);
        });
    collapsedMeetingPill_.onPauseToggle =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.togglePauseResume(); });
    collapsedMeetingPill_.onStop =
        onRecorder([](MeetingRecorderCoordinator& recorder) { recorder.stopRecording(); });
}

// Brings the drawer, the pill and the toolbar button in line with the recorder's present state. It
// only reads from the coordinator, so it may be called as often as something changes.
void BrowserWindowController::updateMeetingUI(const MeetingRecorderCoordinator& coordinator) {
    const MeetingSessionController& session = coordinator.session();
    const MeetingRecorderState& state = session.state();
    // The clock is read once and the result shared, so the drawer, the pill and the button can't
    // show different times in one update.
    const double elapsed = session.elapsedSeconds(std::chrono::system_clock::now());
    meetingDrawer_.render(state, elapsed, session.title(), session.mode(), session.adviserNotes(),
                          coordinator.transcriberStatusLabel(),
                          LiveWordCount::count(session.cues(), session.partialTextBySpeaker()));
    collapsedMeetingPill_.update(state, elapsed);
    // The pill stands in for a closed drawer during a meeting: closed and active shows it, while
    // an open drawer or an inactive recorder hides it.
    collapsedMeetingPill_.set_visible(!isMeetingDrawerOpen_ && state.isActive());
    if (!isPopupWindow_) applyMeetingToolbarButton(state, elapsed);
}

void BrowserWindowController::applyMeetingToolbarButton(const MeetingRecorderState& state,
                                                        double elapsedSeconds) {
    const auto look = MeetingToolbarButtonPresentation::make(state, elapsedSeconds);
    // Asked with every new word of a meeting, the button changes once a second at most;
    // its tint is a style sheet, and loading one restyles the button.
    if (look == shownMeetingToolbarLook_) return;
    // Kept for the comparison above; if it were not updated, the same look would be applied again
    // on every call.
    shownMeetingToolbarLook_ = look;
    meetingToolbarTitle_.set_text(look.title);
    meetingToolbarIcon_.set_from_icon_name(look.iconName);
    setAccessibleLabel(meetingToolbarButton_, look.accessibilityDescription);
    // Eight bytes hold the hash sign, six digits and the terminating null. The zero padding
    // matters: 0x0A84FF becomes "#0A84FF", where unpadded digits would give "#A84FF", which is no
    // valid colour.
    char colour[8] = "";
    if (look.tintHex) std::snprintf(colour, sizeof colour, "#%06X", *look.tintHex);
    // Loading replaces what the provider held before, so the empty sheet removes an earlier tint
    // and the button returns to its normal colour.
    meetingToolbarTint_->load_from_data(
        look.tintHex ? std::string("button { color: ") + colour + "; }" : std::string());
}

// Opens or closes the drawer; in a pop-up window it does nothing and the open flag stays as it
// was.
void BrowserWindowController::setMeetingDrawerOpen(bool open, bool showPillIfActive) {
    if (isPopupWindow_) return;
    // Set before the revealer is touched, because the child-revealed handler reads it. With
    // animations off that handler runs inside set_reveal_child, and with a stale flag it would
    // leave the closed drawer visible.
    isMeetingDrawerOpen_ = open;
    if (open) {
        // Made visible before it is revealed, since an invisible revealer can't show its slide.
        meetingDrawerRevealer_.set_visible(true);
        collapsedMeetingPill_.set_visible(false);
        // The duration comes before the reveal change because that change starts the slide.
        meetingDrawerRevealer_.set_transition_duration(meetingDrawerOpeningMilliseconds);
        meetingDrawerRevealer_.set_reveal_child(true);
        return;
    }
    meetingDrawerRevealer_.set_transition_duration(meetingDrawerClosingMilliseconds);
    meetingDrawerRevealer_.set_reveal_child(false);
    // False hides the pill whatever the recorder is doing. True leaves it as it is: whether a
    // meeting is active is known to updateMeetingUI, which shows it.
    if (!showPillIfActive) collapsedMeetingPill_.set_visible(false);
}

// The flag is recorded for pop-up windows too, but their button is left alone.
void BrowserWindowController::setMeetingToolbarVisible(bool visible) {
    isMeetingToolbarVisible_ = visible;
    if (!isPopupWindow_) meetingToolbarButton_.set_visible(visible);
}

// Sends the request through the page's bridge. The status and message are ignored; the parser
// makes the result from the success flag and the body, so `completion` is called for a failed
// answer as well.
void BrowserWindowController::fetchClientGroups(
    std::function<void(std::vector<DesktopClientGroupOption>)> completion) {
    pageBridge_->performQuendraApiRequest(
        "GET", std::string(DesktopApiClient::clientGroupsPath), std::nullopt,
        [completion = std::move(completion)](bool ok, int, std::optional<nlohmann::json> body,
                                             std::optional<std::string>) {
            // The captured completion is const in this lambda, so it is copied into the idle call
            // rather than moved.
            completeLater(completion, DesktopApiClient::parseClientGroups(ok, body));
        });
}

// Follows the same path as fetchClientGroups, with its own address and parser.
void BrowserWindowController::fetchFileNoteTemplates(
    std::function<void(std::vector<DesktopFileNoteTemplateOption>)> completion) {
    pageBridge_->performQuendraApiRequest(
        "GET", std::string(DesktopApiClient::fileNoteTemplatesPath), std::nullopt,
        [completion = std::move(completion)](bool ok, int, std::optional<nlohmann::json> body,
                                             std::optional<std::string>) {
            completeLater(completion, DesktopApiClient::parseFileNoteTemplates(ok, body));
        });
}

// Builds the body first, then posts it. Both outcomes reach `completion` through completeLater, so
// a caller handles a meeting that can't be sent and a refused upload in the same way.
void BrowserWindowController::uploadDesktopMeeting(const MeetingSessionRecord& record,
                                                   const std::optional<std::string>& groupId,
                                                   const std::optional<std::string>& templateId,
                                                   bool consentConfirmed,
                                                   std::function<void(UploadOutcome)> completion) {
    auto body = DesktopApiClient::makeUploadBody(record, groupId, templateId, consentConfirmed);
    // The body is either an error or the finished text. On an error nothing is sent.
    if (auto* error = std::get_if<DesktopApiError>(&body)) {
        // Wrapped in UploadOutcome so that both arguments agree on the type completeLater deduces.
        completeLater(std::move(completion), UploadOutcome(std::move(*error)));
        return;
    }
    pageBridge_->performQuendraApiRequest(
        "POST", std::string(DesktopApiClient::meetingUploadPath), std::get<std::string>(body),
        [completion = std::move(completion)](bool ok, int status,
                                             std::optional<nlohmann::json> answer,
                                             std::optional<std::string> message) {
            // Unlike the two fetches, the upload also passes on the status and message, which help
            // decide the outcome.
            completeLater(completion,
                          DesktopApiClient::interpretUploadResponse(ok, status, answer, message));
        });
}

}  // namespace quendra
