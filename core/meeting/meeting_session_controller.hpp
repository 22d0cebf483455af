#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/meeting/meeting_recorder_state.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// The meeting being recorded: state, title, mode, notes, the meeting clock, the committed
// cues and each speaker's partial text. Turns the transcriber's output into cues and, on
// stop, into the meeting's record. A cue's text is the recogniser's made a sentence
// (TranscriptSentence) as it is committed, so the drawer, the journal, the exports and the
// upload all read the same text; partial texts stay as recognised. Knows nothing of audio,
// engines or windows and never reads the clock: every call that needs the time is given it
// as `at`, and the one-second tick that redraws the clock belongs to the owner. Not
// thread-safe: main thread only.
class MeetingSessionController {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit MeetingSessionController(TimePoint now);

    const MeetingRecorderState& state() const { return state_; }
    // As typed; may be blank while the Adviser edits it. Setters work in every state.
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    MeetingCaptureMode mode() const { return mode_; }
    void setMode(MeetingCaptureMode mode) { mode_ = mode; }
    const std::string& adviserNotes() const { return adviserNotes_; }
    void setAdviserNotes(std::string notes) { adviserNotes_ = std::move(notes); }
    const std::optional<TimePoint>& startedAt() const { return startedAt_; }
    // In commit order; the exports sort and merge.
    const std::vector<TranscriptCue>& cues() const { return cues_; }
    // The engine's current guess per speaker; an entry is never blank.
    const std::map<MeetingSpeaker, std::string>& partialTextBySpeaker() const {
        return partialTextBySpeaker_;
    }

    // Seconds on the meeting clock, which runs only while recording. Every cue time is a
    // reading of it. Once finished: the record's wall-clock span, pauses included.
    double elapsedSeconds(TimePoint at) const;

    // From idle or finished only. A non-blank `title` replaces the stored one (trimmed); a
    // blank stored title becomes the default title. Cues and partials start empty; the
    // notes stay.
    bool startRecording(const std::optional<std::string>& title,
                        std::optional<MeetingCaptureMode> mode, TimePoint at);
    // Stops the clock and commits any partial text as cues.
    bool pauseRecording(TimePoint at);
    bool resumeRecording(TimePoint at);
    // Only while recording; blank text clears the speaker's partial.
    void updatePartialText(std::string_view text, MeetingSpeaker speaker);
    // While recording or paused (a final result may arrive just after a pause). Without
    // offsets the cue ends now on the meeting clock and spans the 3 seconds before; every
    // cue lasts at least half a second.
    void commitFinalSegment(std::string_view text, MeetingSpeaker speaker,
                            std::optional<double> startOffset, std::optional<double> endOffset,
                            TimePoint at);
    // From recording or paused: commits partials and returns the finished record. Title,
    // notes, mode, cues and start time stay for the drawer to show.
    std::optional<MeetingSessionRecord> stopRecording(TimePoint at);
    // From any state; keeps the mode.
    void resetForNewMeeting(TimePoint at);
    // Takes up a meeting recorded by an earlier run as if it had just been stopped: the
    // state is finished with `record`, and title, mode, notes, start and cues are its own.
    void restoreFinished(MeetingSessionRecord record);

  private:
    // Ends the open recording stretch, adding its length to the accumulated time.
    void closeActiveSegment(TimePoint at);
    void flushPartials(TimePoint at);
    void appendCue(MeetingSpeaker speaker, double start, double end, std::string_view text);

    MeetingRecorderState state_ = MeetingRecorderState::idle();
    std::string title_;
    MeetingCaptureMode mode_ = MeetingCaptureMode::onlineMeeting;
    std::string adviserNotes_;
    std::optional<TimePoint> startedAt_;
    std::vector<TranscriptCue> cues_;
    std::map<MeetingSpeaker, std::string> partialTextBySpeaker_;
    double accumulatedActiveSeconds_ = 0;
    std::optional<TimePoint> activeSegmentStartedAt_;
};

}  // namespace quendra
