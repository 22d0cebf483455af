#include "core/speech/audio_capture_error.hpp"

namespace quendra {

std::string AudioCaptureError::errorDescription() const {
    switch (kind_) {
    case Kind::engineFailed:
        return "Could not start audio capture: " + message_;
    case Kind::microphoneDenied:
        return "Microphone access is turned off for Quendra. Enable it in System Settings → "
               "Privacy & Security → Microphone.";
    case Kind::noMicrophoneAvailable:
        return "No microphone was detected on this Mac. Connect a microphone (or switch to "
               "Online mode to capture call audio) and try again.";
    case Kind::systemAudioPermissionRequired:
        return "System audio capture needs Screen & System Audio Recording permission so "
               "Quendra can hear the client on Zoom, Teams, or Google Meet.";
    case Kind::noDisplayAvailable:
        return "Could not find a display to attach system audio capture.";
    }
    return {};
}

}  // namespace quendra
