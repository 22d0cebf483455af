/*
 * Translates a sound server's failure into the capture error for the affected source. A refusal is
 * looked for first, then a missing device, and whatever remains becomes an engine failure.
 */
#include "core/speech/audio_server_failure.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quendra {
namespace {

// Sandboxes and portals do not always use the server's access code for a refusal, but
// their messages say so.
bool soundsLikeRefusal(std::string_view message) {
    std::string lower(message);
    // The lambda takes an unsigned char because `std::tolower` is undefined for the negative
    // values that non-ASCII bytes can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 3> words{"permission", "declined", "denied"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return lower.find(word) != std::string::npos;
    });
}

}  // namespace

AudioCaptureError AudioServerFailure::captureError(MeetingSpeaker source) const {
    const bool microphone = source == MeetingSpeaker::adviser;
    // The wording outranks the kind: `noSuchDevice` with the message "Permission denied" gives
    // `microphoneDenied` for the adviser, not `noMicrophoneAvailable`.
    if (kind == Kind::accessDenied || soundsLikeRefusal(message)) {
        return microphone ? AudioCaptureError::microphoneDenied()
                          : AudioCaptureError::systemAudioPermissionRequired();
    }
    if (kind == Kind::noSuchDevice) {
        return microphone ? AudioCaptureError::noMicrophoneAvailable()
                          : AudioCaptureError::noDisplayAvailable();
    }
    if (!message.empty()) return AudioCaptureError::engineFailed(message);
    // Supplies a text because `errorDescription` appends the message after a colon, and an empty
    // one would leave that sentence unfinished.
    return AudioCaptureError::engineFailed(microphone ? "Microphone could not be started."
                                                      : "System audio could not be started.");
}

}  // namespace quendra
