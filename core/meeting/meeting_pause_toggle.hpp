#pragma once

#include <string_view>

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// What the main menu's "Pause / Resume Recording" does in the situation at hand: it pauses
// or resumes a running meeting, and otherwise tells the Adviser that there is none, so the
// command never passes without an answer.
struct MeetingPauseToggle {
    MeetingPauseToggle() = delete;

    enum class Outcome {
        nothing,
        togglePause,
        // Tell the Adviser, in the active window's info toast, that no meeting is running.
        sayNothingIsRecorded,
    };

    static constexpr std::string_view nothingRecordedMessage = "No meeting is being recorded";

    static Outcome decide(bool hasActiveWindow, MeetingRecorderState::Kind state);
};

}  // namespace quendra
