#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"
#include "core/speech/pcm_audio_buffer.hpp"
#include "core/speech/speech_engine.hpp"
#include "core/speech/speech_engine_kind.hpp"

namespace quendra {

// Turns the two speakers' audio into text on this computer: a thin front that hands every
// operation to the speech engine of the chosen kind and relays the engine's results. Each
// engine is made on first use and then kept for the life of the transcriber (its models
// are large and slow to load). Main thread, except `append`.
class OnDeviceTranscriber : public std::enable_shared_from_this<OnDeviceTranscriber> {
  public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    // The engines reach back through weak references, so the transcriber is always shared.
    static std::shared_ptr<OnDeviceTranscriber> create(SpeechEngineKind kind,
                                                       EngineFactory makeStreamingEngine,
                                                       EngineFactory makeTaskEngine);

    std::function<void(MeetingSpeaker, const std::string&)> onPartialText;
    std::function<void(MeetingSpeaker, const std::string&, double start, double end)>
        onFinalSegment;
    std::function<void(const std::string&)> onDiagnosticWarning;
    // Reads the meeting clock in seconds; the engines read 0 while it is not set.
    std::function<double()> elapsedProvider;

    SpeechEngineKind engineKind() const { return kind_; }
    // "On-device" until a preparation succeeds, then the label of the model in use.
    const std::string& activeLocaleLabel() const { return activeLocaleLabel_; }

    // The completion runs on the main thread, after the label is stored on success.
    void prepare(std::function<void(TranscriberPrepareResult)> completion);
    void start(MeetingCaptureMode mode);
    // Capture threads; audio that arrives before any engine exists is dropped.
    void append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker);
    void pause();
    void resume();
    void stop();

  private:
    OnDeviceTranscriber(SpeechEngineKind kind, EngineFactory makeStreamingEngine,
                        EngineFactory makeTaskEngine);

    // The chosen engine, made and wired on first use.
    SpeechEngine& engine();
    void wire(SpeechEngine& engine);

    SpeechEngineKind kind_;
    EngineFactory makeStreamingEngine_;
    EngineFactory makeTaskEngine_;
    std::string activeLocaleLabel_ = "On-device";
    std::unique_ptr<SpeechEngine> streamingEngine_;
    std::unique_ptr<SpeechEngine> taskEngine_;
    // What the capture threads see: set once, on the main thread, when the engine is made.
    std::atomic<SpeechEngine*> activeEngine_ = nullptr;
};

}  // namespace quendra
