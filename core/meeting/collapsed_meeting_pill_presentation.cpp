/*
 * Derives the pill's dot colour, timer text and button title from the recorder state and clock,
 * with one paused test deciding all but the timer.
 */
#include "core/meeting/collapsed_meeting_pill_presentation.hpp"

#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {

CollapsedMeetingPillPresentation CollapsedMeetingPillPresentation::make(
    const MeetingRecorderState& state, double elapsed) {
    const bool paused = state.kind() == MeetingRecorderState::Kind::paused;
    return {paused, paused ? DotColor::noticeWarnBorder : DotColor::errorFill,
            WebVTTFormatter::formatDurationShort(elapsed), paused ? "Resume" : "Pause"};
}

}  // namespace quendra
