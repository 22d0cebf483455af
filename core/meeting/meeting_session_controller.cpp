/*
 * Holds one meeting's state, clock, transcript and notes. The clock adds up the stretches spent
 * recording, so pauses do not count, and cues that arrive without offsets are placed on it. Live
 * text is kept as one partial per speaker until a final segment replaces it, or a pause or stop
 * turns it into a cue. Stopping copies the whole into a record carried by the finished state. The
 * caller supplies the time for each step, and starting, pausing, resuming or stopping in an
 * unsuitable state changes nothing.
 */
#include "core/meeting/meeting_session_controller.hpp"

#include <algorithm>

#include "core/base/unicode_text.hpp"
#include "core/meeting/meeting_notes_formatter.hpp"
#include "core/meeting/transcript_sentence.hpp"

namespace quendra {
namespace {

// A segment without offsets is taken to cover this much speech before it ended.
constexpr double assumedUtteranceSeconds = 3.0;
constexpr double minimumCueSeconds = 0.5;

// A clock that moved backwards yields no time rather than negative time.
double secondsBetween(MeetingSessionController::TimePoint from,
                      MeetingSessionController::TimePoint to) {
    return std::max(0.0, std::chrono::duration<double>(to - from).count());
}

}  // namespace

MeetingSessionController::MeetingSessionController(TimePoint now)
    : title_(MeetingNotesFormatter::defaultMeetingTitle(now)) {}

double MeetingSessionController::elapsedSeconds(TimePoint at) const {
    switch (state_.kind()) {
        case MeetingRecorderState::Kind::idle:
            return 0;
        case MeetingRecorderState::Kind::recording:
            // After 60 seconds of recording, a pause, and a resume 10 seconds ago, this gives 60 +
            // 10 = 70, however long the pause was.
            return accumulatedActiveSeconds_ +
                   (activeSegmentStartedAt_ ? secondsBetween(*activeSegmentStartedAt_, at) : 0);
        case MeetingRecorderState::Kind::paused:
            return accumulatedActiveSeconds_;
        case MeetingRecorderState::Kind::finished:
            return state_.record()->durationSeconds();
    }
    return 0;
}

bool MeetingSessionController::startRecording(const std::optional<std::string>& title,
                                              std::optional<MeetingCaptureMode> mode,
                                              TimePoint at) {
    if (state_.isActive()) return false;
    // A given title wins, a title already typed stays, and only a blank one is replaced by the
    // default.
    if (std::string given = title ? unicode_text::trimmed(*title) : std::string(); !given.empty())
        title_ = std::move(given);
    else if (unicode_text::isBlank(title_))
        title_ = MeetingNotesFormatter::defaultMeetingTitle(at);
    if (mode) mode_ = *mode;
    startedAt_ = at;
    accumulatedActiveSeconds_ = 0;
    activeSegmentStartedAt_ = at;
    // The previous meeting's cues go, but the notes stay, so what was typed before the start
    // belongs to the new meeting.
    cues_.clear();
    partialTextBySpeaker_.clear();
    state_ = MeetingRecorderState::recording();
    return true;
}

bool MeetingSessionController::pauseRecording(TimePoint at) {
    if (state_.kind() != MeetingRecorderState::Kind::recording) return false;
    // Closing comes before flushing: the state still says recording, but with no running segment
    // elapsedSeconds() returns just the accumulated total, and the flushed cues end there.
    closeActiveSegment(at);
    flushPartials(at);
    state_ = MeetingRecorderState::paused();
    return true;
}

bool MeetingSessionController::resumeRecording(TimePoint at) {
    if (state_.kind() != MeetingRecorderState::Kind::paused) return false;
    activeSegmentStartedAt_ = at;
    state_ = MeetingRecorderState::recording();
    return true;
}

void MeetingSessionController::updatePartialText(std::string_view text, MeetingSpeaker speaker) {
    // A partial that arrives after a pause is dropped, because its text may already have become a
    // cue in flushPartials().
    if (state_.kind() != MeetingRecorderState::Kind::recording) return;
    if (std::string partial = unicode_text::trimmed(text); !partial.empty())
        partialTextBySpeaker_[speaker] = std::move(partial);
    else
        partialTextBySpeaker_.erase(speaker);
}

void MeetingSessionController::commitFinalSegment(std::string_view text, MeetingSpeaker speaker,
                                                  std::optional<double> startOffset,
                                                  std::optional<double> endOffset, TimePoint at) {
    // Unlike partials, final segments are also taken while paused, so a late commit is not lost.
    if (!state_.isActive()) return;
    const std::string committed = unicode_text::trimmed(text);
    // The partial goes even when the final text is blank, since the final result replaces it.
    partialTextBySpeaker_.erase(speaker);
    if (committed.empty()) return;
    double end = endOffset ? *endOffset : elapsedSeconds(at);
    // Without offsets, a segment committed at 10 seconds runs from 7 to 10, and one committed at 2
    // seconds from 0 to 2.
    const double start = startOffset ? *startOffset : std::max(0.0, end - assumedUtteranceSeconds);
    // A start of 12.0 with an end of 12.1 is stretched to 12.5; an end before the start is lifted
    // the same way.
    end = std::max(end, start + minimumCueSeconds);
    appendCue(speaker, start, end, committed);
}

std::optional<MeetingSessionRecord> MeetingSessionController::stopRecording(TimePoint at) {
    if (!state_.isActive()) return std::nullopt;
    closeActiveSegment(at);
    flushPartials(at);
    const TimePoint start = startedAt_.value_or(at);
    std::string title = unicode_text::trimmed(title_);
    if (title.empty()) title = MeetingNotesFormatter::defaultMeetingTitle(start);
    MeetingSessionRecord record(Uuid::random(), std::move(title), mode_, start, at, adviserNotes_,
                                cues_);
    state_ = MeetingRecorderState::finished(record);
    return record;
}

// The mode is kept, so the next meeting begins with the last choice.
void MeetingSessionController::resetForNewMeeting(TimePoint at) {
    state_ = MeetingRecorderState::idle();
    title_ = MeetingNotesFormatter::defaultMeetingTitle(at);
    adviserNotes_.clear();
    startedAt_.reset();
    accumulatedActiveSeconds_ = 0;
    activeSegmentStartedAt_.reset();
    cues_.clear();
    partialTextBySpeaker_.clear();
}

void MeetingSessionController::restoreFinished(MeetingSessionRecord record) {
    title_ = record.title();
    mode_ = record.mode();
    adviserNotes_ = record.adviserNotes();
    startedAt_ = record.startedAt();
    accumulatedActiveSeconds_ = 0;
    activeSegmentStartedAt_.reset();
    cues_ = record.cues();
    partialTextBySpeaker_.clear();
    // The record is moved last, after the fields above have been copied out of it.
    state_ = MeetingRecorderState::finished(std::move(record));
}

void MeetingSessionController::closeActiveSegment(TimePoint at) {
    if (activeSegmentStartedAt_)
        accumulatedActiveSeconds_ += secondsBetween(*activeSegmentStartedAt_, at);
    // Cleared so that stopping after a pause does not count the same stretch twice.
    activeSegmentStartedAt_.reset();
}

// An utterance still in progress when the clock stops goes into the transcript, as a cue
// over the last few seconds of the clock.
void MeetingSessionController::flushPartials(TimePoint at) {
    const double elapsed = elapsedSeconds(at);
    const double start = std::max(0.0, elapsed - assumedUtteranceSeconds);
    // At 20 seconds the cue runs from 17 to 20; at 0.2 seconds it runs from 0 to 0.5, the shortest
    // cue allowed.
    const double end = std::max({elapsed, minimumCueSeconds, start});
    // Speakers interrupted at the same moment get cues with equal times, in the order of allCases.
    for (MeetingSpeaker speaker : meeting_speaker::allCases) {
        const auto partial = partialTextBySpeaker_.find(speaker);
        if (partial != partialTextBySpeaker_.end() && !partial->second.empty())
            appendCue(speaker, start, end, partial->second);
    }
    partialTextBySpeaker_.clear();
}

void MeetingSessionController::appendCue(MeetingSpeaker speaker, double start, double end,
                                         std::string_view text) {
    cues_.emplace_back(Uuid::random(), speaker, start, end,
                       TranscriptSentence::fromRecognised(text));
}

}  // namespace quendra
