/*
 * Holds a capture failure as a value: a kind, plus a text that only an engine failure fills. The
 * constructor is private and the named factories call it, so a caller cannot attach a message to
 * the other kinds. Equality compares both members, so two engine failures with different messages
 * are unequal, while two microphone refusals are equal.
 */
#pragma once

#include <string>

namespace quendra {

// Why a meeting's audio capture could not start; `errorDescription` is what the Adviser reads.
class AudioCaptureError {
  public:
    enum class Kind {
        engineFailed,
        microphoneDenied,
        noMicrophoneAvailable,
        systemAudioPermissionRequired,
        noDisplayAvailable,
    };

    static AudioCaptureError engineFailed(std::string message) {
        return AudioCaptureError(Kind::engineFailed, std::move(message));
    }
    static AudioCaptureError microphoneDenied() { return AudioCaptureError(Kind::microphoneDenied); }
    static AudioCaptureError noMicrophoneAvailable() {
        return AudioCaptureError(Kind::noMicrophoneAvailable);
    }
    static AudioCaptureError systemAudioPermissionRequired() {
        return AudioCaptureError(Kind::systemAudioPermissionRequired);
    }
    static AudioCaptureError noDisplayAvailable() {
        return AudioCaptureError(Kind::noDisplayAvailable);
    }

    Kind kind() const { return kind_; }
    // The engine's own message; empty for every other kind.
    const std::string& message() const { return message_; }
    std::string errorDescription() const;

    friend bool operator==(const AudioCaptureError&, const AudioCaptureError&) = default;

  private:
    // Explicit, so that even inside the class a bare `Kind` does not turn silently into an error.
    explicit AudioCaptureError(Kind kind, std::string message = {})
        : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace quendra
