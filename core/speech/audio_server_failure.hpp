#pragma once

#include <string>

#include "core/speech/audio_capture_error.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// Why the sound server could not give the engine one of its sources, in the server's terms,
// and what that means for the Adviser.
struct AudioServerFailure {
    enum class Kind {
        // The server (or a sandbox in front of it) refused access.
        accessDenied,
        // The device the source needs does not exist: no input, no output to listen to.
        noSuchDevice,
        // Anything else, the server unreachable included.
        other,
    };

    Kind kind = Kind::other;
    // The server's own description; may be empty.
    std::string message;

    // The microphone's failures are the Adviser's (`adviser`), the call's the Client's.
    AudioCaptureError captureError(MeetingSpeaker source) const;

    friend bool operator==(const AudioServerFailure&, const AudioServerFailure&) = default;
};

}  // namespace quendra
