#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/speech/audio_capture_interruption.hpp"
#include "core/speech/audio_capture_start_decision.hpp"
#include "core/speech/audio_capturing.hpp"
#include "core/speech/audio_level_meter.hpp"
#include "core/speech/audio_server_failure.hpp"
#include "platform/speech/pulse_source_capture.hpp"

namespace quendra {

// A meeting's audio from the sound server (PulseAudio, or PipeWire's PulseAudio service):
// the Adviser is the default input, the Client in an online meeting whatever the default
// output plays, read from its monitor. Each source records on its own capture thread and
// follows the Adviser's choice of default devices during the meeting. Audio stays in
// memory: it is handed to `onAudioBuffer` and never written anywhere.
class PulseAudioCaptureEngine final : public AudioCapturing {
  public:
    PulseAudioCaptureEngine();
    PulseAudioCaptureEngine(const PulseAudioCaptureEngine&) = delete;
    PulseAudioCaptureEngine& operator=(const PulseAudioCaptureEngine&) = delete;
    // Stops capture; a start still pending is never completed.
    ~PulseAudioCaptureEngine() override;

    void start(MeetingCaptureMode mode, StartCompletion completion) override;
    void setPaused(bool paused) override;
    void clearPausedFlag() override;
    void stop() override;
    void reconnectEndedSources() override;

    // Opens the desktop's sound settings, where the Adviser picks input and output devices.
    // Best effort: nothing happens where no settings program is installed.
    static void openSystemAudioSettings();

  private:
    using Generation = unsigned;

    std::unique_ptr<PulseSourceCapture> makeCapture(MeetingSpeaker speaker, Generation generation);
    void sourceStarted(MeetingSpeaker speaker, std::optional<AudioServerFailure> failure);
    void sourceRestarted(MeetingSpeaker speaker, std::optional<AudioServerFailure> failure);
    void sourceEnded(MeetingSpeaker speaker);
    void tell(const std::optional<AudioCaptureNotice>& notice);
    void deliver(MeetingSpeaker speaker, const PcmAudioBuffer& buffer, Generation generation);
    void reportLevel(MeetingSpeaker speaker, float level, Generation generation);
    // Runs work on the main thread later, unless the engine is gone by then.
    void onMainThread(std::function<void()> work);
    std::unique_ptr<PulseSourceCapture>& captureOf(MeetingSpeaker speaker) {
        return captures_[static_cast<std::size_t>(speaker)];
    }

    // Main thread only. Every start and stop begins a new generation; what the captures of
    // an earlier one still send is dropped.
    Generation generation_ = 0;
    std::optional<AudioCaptureStartDecision> pendingStart_;
    StartCompletion completion_;
    std::array<std::unique_ptr<PulseSourceCapture>, 2> captures_;
    AudioCaptureInterruption interruption_;
    // Sources being started again after they ended, by speaker.
    std::array<bool, 2> restarting_{};

    std::atomic<bool> isPaused_{false};
    AudioLevelMeter meter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quendra
