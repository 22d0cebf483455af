#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/speech/audio_capture_error.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"
#include "core/speech/pcm_audio_buffer.hpp"

namespace quendra {

// Captures a meeting's two sources: the microphone, always the Adviser, and in an online
// meeting the call's audio, always the Client. Set the callbacks before the first start.
class AudioCapturing {
  public:
    // Empty on success.
    using StartCompletion = std::function<void(std::optional<AudioCaptureError>)>;

    virtual ~AudioCapturing() = default;

    // Every captured block; called on that source's capture thread, so two threads at once.
    std::function<void(MeetingSpeaker, const PcmAudioBuffer&)> onAudioBuffer;
    // Meter level 0…1, main thread.
    std::function<void(MeetingSpeaker, float)> onAudioLevel;
    // A fallback notice; the flag asks for the system-audio settings button. Main thread.
    std::function<void(const std::string& message, bool showsSettings)> onNotice;

    // Main thread; the completion runs once on the main thread unless the engine is gone.
    virtual void start(MeetingCaptureMode mode, StartCompletion completion) = 0;
    // Pausing drops delivery and shows both meters at 0; capture keeps running.
    virtual void setPaused(bool paused) = 0;
    // Resumes delivery without touching the meters.
    virtual void clearPausedFlag() = 0;
    virtual void stop() = 0;
    // Starts again, on the devices of the moment, the sources of the running meeting that
    // stopped by themselves (after the machine woke, the sound server may be a new one).
    // What comes of it is told through `onNotice`.
    virtual void reconnectEndedSources() = 0;
};

}  // namespace quendra
