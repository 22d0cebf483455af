/*
 * Wires one recorder coordinator to the platform's engines and registers application actions that
 * drive it. Copy and the exports go straight to the coordinator. The recording and pause toggles
 * first gather facts, such as the active window and the recorder's state, let a core decision type
 * pick the outcome, and carry it out here.
 */
#include "app/meeting/meeting_commands.hpp"

#include <chrono>

#include "core/meeting/meeting_pause_toggle.hpp"
#include "core/meeting/meeting_recording_toggle.hpp"
#include "platform/meeting/meeting_journal_location.hpp"
#include "platform/speech/pocket_sphinx_transcriber.hpp"

namespace quendra {
namespace {

// With no default display there is no clipboard to write to, and the call does nothing.
void copyToClipboard(const std::string& text) {
    if (auto display = Gdk::Display::get_default()) display->get_clipboard()->set_text(text);
}

}  // namespace

// Members are initialised in the order the class declares them, and the coordinator's arguments
// dereference transcriber_, so coordinator_ has to stay declared after it.
MeetingCommands::MeetingCommands(Gtk::Application& application,
                                 const std::filesystem::path& downloadsDirectory)
    : application_(application),
      transcriber_(makePocketSphinxTranscriber(
          forcedSpeechEngineKind(), {PocketSphinxModel::defaultRoot(), currentLocaleIdentifier()})),
      coordinator_(MeetingRecorderCoordinator::create(
          {audioEngine_, *transcriber_, statusBar_, tickTimer_,
           [] { return std::chrono::system_clock::now(); }, copyToClipboard,
           downloadsDirectory, AtomicTextFileWriter::write,
           MeetingJournalLocation::standardPath()})) {
    statusBar_.onShowWindow = [this] {
        if (onShowMeeting) onShowMeeting();
    };
    addAction("toggleMeetingRecording", [this] { toggleMeetingRecording(); });
    addAction("toggleMeetingPause", [this] { toggleMeetingPause(); });
    addAction("copyMeetingNotes", [this] { coordinator_->copyMarkdownToClipboard(); });
    addAction("exportMeetingVtt", [this] { coordinator_->exportWebVTT(); });
    addAction("exportMeetingMd", [this] { coordinator_->exportMarkdown(); });
}

// The application outlives this object and would otherwise keep actions whose lambdas hold a
// dangling pointer to it.
MeetingCommands::~MeetingCommands() {
    for (const std::string& name : actionNames_) application_.remove_action(name);
}

void MeetingCommands::addAction(const char* name, std::function<void()> command) {
    application_.add_action(name, [command = std::move(command)] { command(); });
    actionNames_.emplace_back(name);
}

void MeetingCommands::toggleMeetingRecording() {
    MeetingSessionController& session = coordinator_->session();
    switch (MeetingRecordingToggle::decide(hasActiveWindow && hasActiveWindow(),
                                           session.state().isActive(),
                                           isAdviserSignedIn && isAdviserSignedIn())) {
        case MeetingRecordingToggle::Outcome::nothing:
            return;
        case MeetingRecordingToggle::Outcome::stopRecording:
            coordinator_->stopRecording();
            return;
        case MeetingRecordingToggle::Outcome::startRecording:
            // The drawer is opened before recording begins. Title and mode come from the session,
            // not from the drawer's widgets, so a start from the menu or over D-Bus works the same
            // way.
            if (openMeetingDrawer) openMeetingDrawer();
            coordinator_->startRecording(session.title(), session.mode());
            return;
        case MeetingRecordingToggle::Outcome::askToSignIn:
            if (showInfo) showInfo(std::string(MeetingRecordingToggle::signInMessage));
            return;
    }
}

// Unlike the recording toggle, this one does not ask whether the Adviser is signed in.
void MeetingCommands::toggleMeetingPause() {
    switch (MeetingPauseToggle::decide(hasActiveWindow && hasActiveWindow(),
                                       coordinator_->session().state().kind())) {
        case MeetingPauseToggle::Outcome::nothing:
            return;
        case MeetingPauseToggle::Outcome::togglePause:
            coordinator_->togglePauseResume();
            return;
        case MeetingPauseToggle::Outcome::sayNothingIsRecorded:
            if (showInfo) showInfo(std::string(MeetingPauseToggle::nothingRecordedMessage));
            return;
    }
}

}  // namespace quendra
