/*
 * Takes one meeting from the start request through recording, pausing and stopping to export and
 * recovery. Audio buffers go straight to the transcriber, whose texts come back through the
 * installed handlers into the session; the journal and the indicator are then brought up to date
 * from the session. On pause and stop the audio is halted first, the transcriber second and the
 * session last, because the session takes text only while it is open. Exports read a snapshot of
 * the session, so they work during a meeting as well as after it.
 */
#include "core/meeting/meeting_recorder_coordinator.hpp"

#include <utility>

#include "core/base/download_helper.hpp"
#include "core/base/unicode_text.hpp"
#include "core/base/uuid.hpp"
#include "core/meeting/meeting_notes_formatter.hpp"
#include "core/meeting/meeting_upload_flow.hpp"
#include "core/meeting/web_vtt_formatter.hpp"
#include "core/widgets/download_notice.hpp"

namespace quendra {
namespace {

constexpr std::chrono::milliseconds tickInterval{1000};

// A title cleared after stopping would otherwise leave only the extension, which the
// download name rules turn into a file named "vtt" or "md" without any extension.
std::string exportBaseName(const MeetingSessionRecord& snapshot) {
    std::string base = unicode_text::trimmed(snapshot.title());
    // The fallback name is dated by the meeting's start, so an export made hours later still
    // carries the time at which the meeting began.
    if (base.empty()) base = MeetingNotesFormatter::defaultMeetingTitle(snapshot.startedAt());
    return base;
}

}  // namespace

template <typename Action>
auto MeetingRecorderCoordinator::weakly(Action action) {
    // The handlers live in services that outlast the coordinator, so they hold it weakly: a strong
    // pointer would keep it alive for as long as they are installed. The lock also keeps it from
    // being destroyed while the action runs.
    return [weak = weak_from_this(), action = std::move(action)](auto&&... arguments) {
        if (const auto self = weak.lock())
            action(*self, std::forward<decltype(arguments)>(arguments)...);
    };
}

std::shared_ptr<MeetingRecorderCoordinator> MeetingRecorderCoordinator::create(Services services) {
    std::shared_ptr<MeetingRecorderCoordinator> coordinator(
        new MeetingRecorderCoordinator(std::move(services)));
    // Wiring has to wait until the shared pointer owns the object. Inside the constructor
    // weak_from_this() is still empty, and handlers made there would never run.
    coordinator->wireEngines();
    return coordinator;
}

// The session's first argument reads services_.now(), which works because services_ is declared,
// and so initialised, before session_.
MeetingRecorderCoordinator::MeetingRecorderCoordinator(Services services)
    : services_(std::move(services)), session_(services_.now()) {
    // Without a path the optional stays empty, so each use of the journal has to test for it
    // first.
    if (!services_.meetingJournalFile.empty()) journal_.emplace(services_.meetingJournalFile);
}

// The audio engine stops before the transcriber it feeds. The weak handlers can no longer lock
// here, so a segment committed during this stop does not reach the session; a meeting is finished
// by stopRecording(), not by destruction.
MeetingRecorderCoordinator::~MeetingRecorderCoordinator() {
    services_.tickTimer.stop();
    services_.audioEngine.stop();
    services_.transcriber.stop();
}

void MeetingRecorderCoordinator::wireEngines() {
    OnDeviceTranscriber& transcriber = services_.transcriber;
    // This handler must return a value, which the wrapper from weakly() does not do, so it locks
    // by hand and answers zero seconds once the coordinator is gone.
    transcriber.elapsedProvider = [weak = weak_from_this()] {
        const auto self = weak.lock();
        return self ? self->session_.elapsedSeconds(self->services_.now()) : 0.0;
    };
    transcriber.onPartialText = weakly(
        [](MeetingRecorderCoordinator& self, MeetingSpeaker speaker, const std::string& text) {
            self.session_.updatePartialText(text, speaker);
            self.report(self.onTranscriptChanged);
        });
    transcriber.onFinalSegment = weakly([](MeetingRecorderCoordinator& self, MeetingSpeaker speaker,
                                           const std::string& text, double start, double end) {
        self.session_.commitFinalSegment(text, speaker, start, end, self.services_.now());
        // A committed cue goes to the journal at once instead of waiting for the next tick, so a
        // crash in between does not cost it.
        self.syncJournal();
        self.report(self.onTranscriptChanged);
    });
    transcriber.onDiagnosticWarning =
        weakly([](MeetingRecorderCoordinator& self, const std::string& message) {
            if (self.onNotice) self.onNotice(message, false);
        });

    AudioCapturing& audio = services_.audioEngine;
    // Called on the capture threads. The transcriber outlives the coordinator and takes
    // buffers from any thread; going through the coordinator here could make a capture
    // thread the one that destroys it.
    audio.onAudioBuffer = [&transcriber](MeetingSpeaker speaker, const PcmAudioBuffer& buffer) {
        transcriber.append(buffer, speaker);
    };
    audio.onAudioLevel =
        weakly([](MeetingRecorderCoordinator& self, MeetingSpeaker speaker, float level) {
            if (self.onAudioLevelChanged) self.onAudioLevelChanged(speaker, level);
        });
    audio.onNotice = weakly(
        [](MeetingRecorderCoordinator& self, const std::string& message, bool showsSettings) {
            if (self.onNotice) self.onNotice(message, showsSettings);
        });

    services_.statusBar.onTogglePause =
        weakly([](MeetingRecorderCoordinator& self) { self.togglePauseResume(); });
    services_.statusBar.onStop =
        weakly([](MeetingRecorderCoordinator& self) { self.stopRecording(); });
}

void MeetingRecorderCoordinator::startRecording(const std::optional<std::string>& title,
                                                MeetingCaptureMode mode) {
    // The session does not become active until beginSession(), so its state alone would let a
    // second request through while preparation or capture start is pending. The flag covers that
    // stretch.
    if (session_.state().isActive() || startInProgress_) return;
    startInProgress_ = true;
    services_.transcriber.prepare(weakly(
        [title, mode](MeetingRecorderCoordinator& self, const TranscriberPrepareResult& result) {
            if (const auto* error = std::get_if<TranscriberError>(&result)) {
                // Clearing the flag lets the Adviser try again. The session has not been touched
                // yet, so an earlier finished meeting stays in hand after a failed start.
                self.startInProgress_ = false;
                self.reportError(error->errorDescription());
                return;
            }
            self.transcriberStatusLabel_ = std::get<std::string>(result);
            self.startCapture(title, mode);
        }));
}

void MeetingRecorderCoordinator::startCapture(const std::optional<std::string>& title,
                                              MeetingCaptureMode mode) {
    services_.audioEngine.start(
        mode, weakly([title, mode](MeetingRecorderCoordinator& self,
                                   const std::optional<AudioCaptureError>& error) {
            // The start request ends here with either outcome. After an error neither the session
            // nor the journal has changed, and no tick is running.
            self.startInProgress_ = false;
            if (error) {
                self.reportError(error->errorDescription());
                return;
            }
            self.beginSession(title, mode);
        }));
}

void MeetingRecorderCoordinator::beginSession(const std::optional<std::string>& title,
                                              MeetingCaptureMode mode) {
    // One reading of the clock serves both the session and the journal, so they agree on when the
    // meeting began.
    const TimePoint at = services_.now();
    sent_ = false;
    // This comes before the journal and the transcriber: the journal then opens with the new title
    // and no old cues, and the session already accepts text when the transcriber starts.
    session_.startRecording(title, mode, at);
    if (journal_) journal_->begin(session_, at);
    services_.transcriber.start(session_.mode());
    startTickTimer();
    services_.statusBar.update(session_.state(), 0);
    report(onStateChanged);
    report(onTranscriptChanged);
}

void MeetingRecorderCoordinator::startTickTimer() {
    services_.tickTimer.stop();
    // A pause does not stop this timer. The elapsed time then stands still, but edits made
    // directly on the session still reach the journal with the next tick.
    services_.tickTimer.start(tickInterval, weakly([](MeetingRecorderCoordinator& self) {
                                  self.updateStatusBar();
                                  self.syncJournal();
                                  self.report(self.onStateChanged);
                              }));
}

void MeetingRecorderCoordinator::updateStatusBar() {
    services_.statusBar.update(session_.state(), session_.elapsedSeconds(services_.now()));
}

void MeetingRecorderCoordinator::syncJournal() {
    if (journal_) journal_->sync(session_, services_.now());
}

void MeetingRecorderCoordinator::togglePauseResume() {
    switch (session_.state().kind()) {
        case MeetingRecorderState::Kind::recording:
            // Capture is paused before the transcriber, so that new audio does not follow the
            // utterances it is about to commit.
            services_.audioEngine.setPaused(true);
            // Commits the utterances in progress while the session can still take them.
            services_.transcriber.pause();
            // Partial texts that the transcriber left uncommitted become cues here, which is why
            // the journal and the transcript callback follow.
            session_.pauseRecording(services_.now());
            syncJournal();
            updateStatusBar();
            report(onStateChanged);
            report(onTranscriptChanged);
            return;
        case MeetingRecorderState::Kind::paused:
            // Resuming runs in the reverse order of pausing. The session comes first because it
            // drops partial texts while paused, and capture comes last so that its audio meets a
            // transcriber already resumed.
            session_.resumeRecording(services_.now());
            services_.transcriber.resume();
            services_.audioEngine.clearPausedFlag();
            updateStatusBar();
            report(onStateChanged);
            return;
        case MeetingRecorderState::Kind::idle:
        case MeetingRecorderState::Kind::finished:
            return;
    }
}

void MeetingRecorderCoordinator::stopRecording() {
    if (!session_.state().isActive()) return;
    services_.tickTimer.stop();
    // Capture ends first, so the transcriber finishes its last utterances without further buffers
    // arriving.
    services_.audioEngine.stop();
    // Its last commits still reach the session, which is open until the next line.
    services_.transcriber.stop();
    session_.stopRecording(services_.now());
    syncJournal();
    // The session is finished by now, so the indicator gets the duration held in the record, no
    // longer a running clock.
    updateStatusBar();
    report(onStateChanged);
    report(onTranscriptChanged);
}

void MeetingRecorderCoordinator::resetForNewMeeting() {
    if (session_.state().isActive()) return;
    session_.resetForNewMeeting(services_.now());
    sent_ = false;
    // Without this the next launch would bring back the meeting that was just put aside.
    if (journal_) journal_->remove();
    report(onStateChanged);
    report(onTranscriptChanged);
}

void MeetingRecorderCoordinator::systemDidWake() {
    if (session_.state().isActive()) services_.audioEngine.reconnectEndedSources();
}

MeetingSessionRecord MeetingRecorderCoordinator::currentRecordSnapshot() const {
    if (const std::optional<MeetingSessionRecord>& finished = session_.state().record()) {
        // Title and notes may be edited after stopping; the recording itself may not.
        MeetingSessionRecord snapshot = *finished;
        snapshot.setTitle(session_.title());
        snapshot.setAdviserNotes(session_.adviserNotes());
        return snapshot;
    }
    const TimePoint now = services_.now();
    // With no finished record, one is put together that ends now. It gets a new id on each call,
    // so two snapshots of the same open meeting cannot be matched by id. Before the first start,
    // the start and the end are both now and the duration is zero.
    return MeetingSessionRecord(Uuid::random(), session_.title(), session_.mode(),
                                session_.startedAt().value_or(now), now, session_.adviserNotes(),
                                session_.cues());
}

void MeetingRecorderCoordinator::setTitle(std::string title) {
    session_.setTitle(std::move(title));
    syncJournal();
}

void MeetingRecorderCoordinator::setAdviserNotes(std::string notes) {
    session_.setAdviserNotes(std::move(notes));
    // Notes typed before any recording are as much the Adviser's words as a meeting's.
    const bool firstWordsOfNoMeeting = journal_ && !journal_->isOpen() &&
                                       session_.state().kind() == MeetingRecorderState::Kind::idle &&
                                       !session_.adviserNotes().empty();
    // Typing "A" into an idle session opens the journal; typing on to "AB" finds it open and only
    // syncs. Clearing the notes afterwards also goes through the sync, so the journal follows the
    // deletion.
    if (firstWordsOfNoMeeting) {
        journal_->begin(session_, services_.now());
    } else {
        syncJournal();
    }
}

void MeetingRecorderCoordinator::setMode(MeetingCaptureMode mode) {
    // A meeting keeps the sources it started with.
    if (session_.state().isActive() || session_.mode() == mode) return;
    session_.setMode(mode);
    syncJournal();
}

void MeetingRecorderCoordinator::meetingSent() {
    // An open meeting goes on being recorded whatever was sent of it so far.
    if (session_.state().isActive()) return;
    // The flag stops newMeetingDropsUnsentWork() from asking about this meeting, until the next
    // start or reset clears it.
    sent_ = true;
    if (journal_) journal_->remove();
}

bool MeetingRecorderCoordinator::newMeetingDropsUnsentWork() const {
    // The flag is tested first, which spares a sent meeting the snapshot and its copy of the cues.
    return !sent_ && MeetingUploadFlow::hasSomethingToSend(currentRecordSnapshot());
}

bool MeetingRecorderCoordinator::recoverUnfinishedMeeting() {
    // Only a launch has nothing in hand that the journalled meeting could replace.
    if (!journal_ || session_.state().kind() != MeetingRecorderState::Kind::idle) return false;
    // The old journal must be read before begin() below writes to it again.
    std::optional<MeetingSessionRecord> recovered = MeetingJournal::recover(journal_->path());
    if (!recovered) return false;
    // Taken out now because the record is moved into the session on the next line, while the
    // notice still needs its start.
    const TimePoint startedAt = recovered->startedAt();
    // The session leaves the idle state here, so a second call returns false at the first test.
    session_.restoreFinished(std::move(*recovered));
    // Written afresh: a torn last line would otherwise swallow the next edit.
    journal_->begin(session_, services_.now());
    if (onNotice)
        onNotice(std::string(recoveredNoticePrefix) +
                     MeetingNotesFormatter::shortDateTime(startedAt) + ".",
                 false);
    report(onStateChanged);
    report(onTranscriptChanged);
    return true;
}

void MeetingRecorderCoordinator::copyMarkdownToClipboard() {
    services_.copyToClipboard(MeetingNotesFormatter::renderMarkdown(currentRecordSnapshot()));
    if (onToast) onToast(std::string(copiedToast));
}

void MeetingRecorderCoordinator::exportWebVTT() {
    const MeetingSessionRecord snapshot = currentRecordSnapshot();
    saveTextFile(WebVTTFormatter::render(snapshot.cues(), exportMergeGapSeconds),
                 exportBaseName(snapshot) + ".vtt");
}

void MeetingRecorderCoordinator::exportMarkdown() {
    // One snapshot supplies both the text and the file name, so the title and start time in them
    // agree.
    const MeetingSessionRecord snapshot = currentRecordSnapshot();
    saveTextFile(MeetingNotesFormatter::renderMarkdown(snapshot), exportBaseName(snapshot) + ".md");
}

void MeetingRecorderCoordinator::saveTextFile(std::string_view content,
                                              std::string_view suggestedFilename) {
    // A fresh account may have no Downloads folder yet; if it cannot be made, the write
    // below reports why.
    std::error_code ignored;
    // The overload with an error code does not throw when the folder cannot be made, so control
    // still reaches the write.
    std::filesystem::create_directories(services_.downloadsDirectory, ignored);
    const std::filesystem::path destination =
        DownloadHelper::uniqueDestinationURL(services_.downloadsDirectory, suggestedFilename);
    // A failed write ends here, so onFileExported is called only for a file the writer has
    // reported as written.
    if (const std::optional<std::string> failure = services_.writeTextFile(destination, content)) {
        reportError(DownloadNotice::couldNotSave(destination, *failure));
        return;
    }
    if (onFileExported) onFileExported(destination);
}

}  // namespace quendra
