/*
 * Works out what the meeting drawer shows from the recorder state, clock, capture mode, notes and
 * word count. Fields that depend on the mode or on whether a meeting is active are set first, and
 * the switch on the state then fills in or overrides the rest. Nothing is stored, so the caller
 * asks again after a change.
 */
#include "core/meeting/meeting_drawer_presentation.hpp"

#include "core/base/unicode_text.hpp"
#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {
namespace {

constexpr const char* idleBadge = "On-device transcription \u00b7 raw audio never saved";

std::string recordingBadge(const std::string& localeLabel, std::size_t words) {
    if (words == 0) return localeLabel + " \u00b7 listening\u2026";
    return localeLabel + " \u00b7 " + std::to_string(words) + " words captured";
}

// With the label "English", 0 words gives "English · paused" and 42 gives "English · paused (42
// words)".
std::string pausedBadge(const std::string& localeLabel, std::size_t words) {
    if (words == 0) return localeLabel + " \u00b7 paused";
    return localeLabel + " \u00b7 paused (" + std::to_string(words) + " words)";
}

std::string finishedBadge(std::size_t words) {
    if (words == 0) return "0 words captured \u00b7 audio cleared";
    return std::to_string(words) + " words transcribed \u00b7 audio cleared";
}

}  // namespace

MeetingDrawerPresentation MeetingDrawerPresentation::make(
    const MeetingRecorderState& state, double elapsedSeconds, MeetingCaptureMode mode,
    const std::string& adviserNotes, const std::string& localeLabel, std::size_t wordCount) {
    const bool hasNotes = !unicode_text::isBlank(adviserNotes);
    // Flags that a state does not mention, such as showsExportCard while recording, keep the
    // defaults set here.
    MeetingDrawerPresentation look{};
    look.modeIndex = mode == MeetingCaptureMode::onlineMeeting ? 0 : 1;
    // The mode can be switched only while no meeting is active, the same condition that shows the
    // Start button.
    look.modeSwitchEnabled = !state.isActive();
    look.showsClientMeter = mode == MeetingCaptureMode::onlineMeeting;
    look.pauseButtonTitle = "Pause";
    look.showsStartButton = !state.isActive();
    look.showsPauseButton = state.isActive();
    look.showsStopButton = state.isActive();
    const std::string clock = WebVTTFormatter::formatDurationShort(elapsedSeconds);
    switch (state.kind()) {
        case MeetingRecorderState::Kind::idle:
            look.dotColour = DotColour::neutral;
            look.statusText = "Meeting notes";
            // Before any recording, typed notes are the one thing there is to export.
            look.showsExportCard = hasNotes;
            look.localeBadgeText = idleBadge;
            break;
        case MeetingRecorderState::Kind::recording:
            look.dotColour = DotColour::errorFill;
            look.statusText = "Recording \u00b7 " + clock;
            look.localeBadgeText = recordingBadge(localeLabel, wordCount);
            break;
        case MeetingRecorderState::Kind::paused:
            look.dotColour = DotColour::noticeWarnBorder;
            look.statusText = "Paused \u00b7 " + clock;
            look.pauseButtonTitle = "Resume";
            look.localeBadgeText = pausedBadge(localeLabel, wordCount);
            break;
        case MeetingRecorderState::Kind::finished: {
            // A finished state must carry its record, which is dereferenced without a test. Word
            // count and duration come from it, so the wordCount and elapsedSeconds arguments do
            // not affect this state's texts.
            const MeetingSessionRecord& record = *state.record();
            const std::size_t words = record.wordCount();
            look.dotColour = DotColour::successText;
            look.statusText =
                "Finished \u00b7 " + WebVTTFormatter::formatDurationShort(record.durationSeconds());
            look.showsExportCard = true;
            look.localeBadgeText = finishedBadge(words);
            // Typed notes keep the drawer from changing tabs: 120 words with blank notes switches,
            // while 0 words or any non-blank notes does not.
            look.switchesToTranscriptTab = words >= 1 && !hasNotes;
            break;
        }
    }
    return look;
}

}  // namespace quendra
