#include "core/speech/transcriber_error.hpp"

namespace quendra {

std::string TranscriberError::errorDescription() const {
    switch (kind_) {
    case Kind::failed:
        return "Could not start on-device transcription: " + message_;
    case Kind::permissionDenied:
        return "Speech Recognition permission is turned off for Quendra. Enable it in System "
               "Settings → Privacy & Security → Speech Recognition.";
    case Kind::onDeviceUnavailable:
        return "On-device English (Australia) speech recognition is not installed on this Mac "
               "yet. Enable Dictation for English (Australia) in System Settings → Keyboard to "
               "download Apple's offline speech pack.";
    case Kind::dictationDisabled:
        return "Apple Speech Recognition requires Dictation to be enabled on this version of "
               "macOS. Enable Dictation in System Settings → Keyboard, then click Start "
               "Recording again.";
    }
    return {};
}

}  // namespace quendra
