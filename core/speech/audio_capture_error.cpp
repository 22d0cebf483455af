/*
 * Turns a capture failure into the sentence the user reads. Only an engine failure carries its
 * stored message into that text; the other kinds have fixed sentences, two of them completed with
 * wording from `DesktopWords`.
 */
#include "core/speech/audio_capture_error.hpp"

#include "core/configuration/desktop_words.hpp"

namespace quendra {

std::string AudioCaptureError::errorDescription() const {
    switch (kind_) {
    case Kind::engineFailed:
        return "Could not start audio capture: " + message_;
    case Kind::microphoneDenied:
        return "Microphone access is turned off for Quendra. Enable it in " +
               std::string(DesktopWords::soundSettings) + ".";
    case Kind::noMicrophoneAvailable:
        return "No microphone was detected on this " + std::string(DesktopWords::computer) +
               ". Connect a microphone (or switch to Online mode to capture call audio) and try "
               "again.";
    case Kind::systemAudioPermissionRequired:
        return "System audio capture needs permission to record the sound output so Quendra "
               "can hear the client on Zoom, Teams, or Google Meet.";
    case Kind::noDisplayAvailable:
        return "Could not find a sound output to attach system audio capture.";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enumerators can point here when a kind is added.
    return {};
}

}  // namespace quendra
