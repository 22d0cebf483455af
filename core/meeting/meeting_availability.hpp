#pragma once

#include "core/meeting/meeting_recorder_state.hpp"

namespace quendra {

// Whether the meeting feature is offered at all: to a signed-in Adviser, and to anyone
// while a meeting is open, so that a recording outlasting a sign-out can still be stopped.
struct MeetingAvailability {
    MeetingAvailability() = delete;

    static bool isAvailable(bool adviserIsSignedIn, const MeetingRecorderState& state) {
        return adviserIsSignedIn || state.isActive();
    }
};

}  // namespace quendra
