#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/atomic_text_file_writer.hpp"
#include "core/base/repeating_timer.hpp"
#include "core/meeting/meeting_journal.hpp"
#include "core/meeting/meeting_session_controller.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/meeting/recording_indicator.hpp"
#include "core/speech/audio_capturing.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"
#include "core/speech/on_device_transcriber.hpp"

namespace quendra {

// The one meeting recorder of the application: ties capture, transcription, the meeting
// session, the recording indicator and the meeting clock's tick together, and saves and
// copies the meeting. Everything platform-specific is handed in, so the whole flow runs
// against fakes. Main thread only, except the audio path, which goes straight from the
// capture threads to the transcriber without touching the coordinator.
class MeetingRecorderCoordinator : public std::enable_shared_from_this<MeetingRecorderCoordinator> {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    // Empty on success, else why the file could not be written.
    using TextFileWriter = std::function<std::optional<std::string>(const std::filesystem::path&,
                                                                    std::string_view content)>;

    // The engines, the indicator and the timer must outlive the coordinator; it installs
    // its own handlers on them.
    struct Services {
        AudioCapturing& audioEngine;
        OnDeviceTranscriber& transcriber;
        RecordingIndicator& statusBar;
        RepeatingTimer& tickTimer;
        std::function<TimePoint()> now;
        // Replaces the clipboard's content with this plain text.
        std::function<void(const std::string&)> copyToClipboard;
        std::filesystem::path downloadsDirectory;
        TextFileWriter writeTextFile = AtomicTextFileWriter::write;
        // Where the open meeting is journalled so that the next launch can take it up after
        // a crash; empty keeps meetings in memory only.
        std::filesystem::path meetingJournalFile = {};
    };

    static constexpr std::string_view initialTranscriberStatusLabel = "On-device speech ready";
    static constexpr std::string_view copiedToast = "Meeting notes and transcript copied";
    static constexpr double exportMergeGapSeconds = 2.0;
    // Followed by the meeting's start ("16 Dec, 9:15 AM") and a full stop.
    static constexpr std::string_view recoveredNoticePrefix =
        "Recovered an unfinished meeting from ";

    static std::shared_ptr<MeetingRecorderCoordinator> create(Services services);
    ~MeetingRecorderCoordinator();
    MeetingRecorderCoordinator(const MeetingRecorderCoordinator&) = delete;
    MeetingRecorderCoordinator& operator=(const MeetingRecorderCoordinator&) = delete;

    // The drawer edits title, notes and mode here directly; while a meeting is open the
    // journal picks the edits up within a second.
    MeetingSessionController& session() { return session_; }
    const MeetingSessionController& session() const { return session_; }
    const std::string& transcriberStatusLabel() const { return transcriberStatusLabel_; }

    // State or clock changed.
    std::function<void()> onStateChanged;
    // Cues or partial texts changed.
    std::function<void()> onTranscriptChanged;
    std::function<void(MeetingSpeaker, float level)> onAudioLevelChanged;
    // An empty message hides the notice; the flag asks for the settings button.
    std::function<void(const std::string& message, bool showsSettings)> onNotice;
    std::function<void(const std::string& message)> onError;
    std::function<void(const std::filesystem::path& file)> onFileExported;
    std::function<void(const std::string& message)> onToast;

    // Prepares transcription, then starts capture; the meeting clock starts only when both
    // have succeeded. Does nothing while a meeting is open or a start is under way.
    void startRecording(const std::optional<std::string>& title, MeetingCaptureMode mode);
    void togglePauseResume();
    void stopRecording();
    // Only when no meeting is open.
    void resetForNewMeeting();
    // Whether starting afresh would drop notes or words that never reached the web
    // application, so that the Adviser is asked first.
    bool newMeetingDropsUnsentWork() const;
    // The machine woke: an open meeting takes up the sources that stopped while it slept.
    void systemDidWake();
    void copyMarkdownToClipboard();
    void exportWebVTT();
    void exportMarkdown();
    // The meeting as it would be exported now; partial texts are not part of it.
    MeetingSessionRecord currentRecordSnapshot() const;

    // Edits that also reach the journal at once, after the stop as well, when no clock
    // tick would pick them up.
    void setTitle(std::string title);
    void setAdviserNotes(std::string notes);
    // The Adviser's choice of Online or In-Person for the meeting not yet started.
    void setMode(MeetingCaptureMode mode);
    // The finished meeting reached the web application: nothing is left to take up later.
    void meetingSent();
    // At launch: a meeting journalled by an earlier run that never reached the web
    // application becomes the finished meeting, with a notice saying so. False when there
    // is none.
    bool recoverUnfinishedMeeting();

  private:
    explicit MeetingRecorderCoordinator(Services services);

    void wireEngines();
    void startCapture(const std::optional<std::string>& title, MeetingCaptureMode mode);
    void beginSession(const std::optional<std::string>& title, MeetingCaptureMode mode);
    void startTickTimer();
    void updateStatusBar();
    void syncJournal();
    void saveTextFile(std::string_view content, std::string_view suggestedFilename);
    // Runs `action` on the coordinator if it still exists.
    template <typename Action>
    auto weakly(Action action);
    void report(const std::function<void()>& callback) const {
        if (callback) callback();
    }
    void reportError(const std::string& message) const {
        if (onError) onError(message);
    }

    Services services_;
    MeetingSessionController session_;
    std::optional<MeetingJournal> journal_;
    std::string transcriberStatusLabel_{initialTranscriberStatusLabel};
    // Between a start request and the outcome of preparation and capture start.
    bool startInProgress_ = false;
    // The meeting in hand reached the web application.
    bool sent_ = false;
};

}  // namespace quendra
