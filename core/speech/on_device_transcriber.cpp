/*
 * Passes transcription calls to a speech engine that is built on demand, and passes the engine's
 * results back. `prepare` and `start` go through `engine()`, which creates and wires it; the other
 * operations read the atomic pointer and do nothing until that has happened. Callbacks are looked
 * up on the transcriber at each event, so one set after the wiring is still used.
 */
#include "core/speech/on_device_transcriber.hpp"

namespace quendra {

std::shared_ptr<OnDeviceTranscriber> OnDeviceTranscriber::create(SpeechEngineKind kind,
                                                                 EngineFactory makeStreamingEngine,
                                                                 EngineFactory makeTaskEngine) {
    // Plain `new`, because `std::make_shared` cannot reach the private constructor.
    return std::shared_ptr<OnDeviceTranscriber>(
        new OnDeviceTranscriber(kind, std::move(makeStreamingEngine), std::move(makeTaskEngine)));
}

OnDeviceTranscriber::OnDeviceTranscriber(SpeechEngineKind kind, EngineFactory makeStreamingEngine,
                                         EngineFactory makeTaskEngine)
    : kind_(kind),
      makeStreamingEngine_(std::move(makeStreamingEngine)),
      makeTaskEngine_(std::move(makeTaskEngine)) {}

void OnDeviceTranscriber::prepare(std::function<void(TranscriberPrepareResult)> completion) {
    std::weak_ptr<OnDeviceTranscriber> weak = weak_from_this();
    engine().prepare([weak, completion = std::move(completion)](TranscriberPrepareResult result) {
        const auto* label = std::get_if<std::string>(&result);
        // `label` points into `result`, so it has to be copied before the move below. The
        // completion runs even if the transcriber is gone; only storing the label is skipped.
        if (auto self = weak.lock(); self && label) self->activeLocaleLabel_ = *label;
        if (completion) completion(std::move(result));
    });
}

void OnDeviceTranscriber::start(MeetingCaptureMode mode) {
    engine().start(mode);
}

void OnDeviceTranscriber::append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker) {
    if (SpeechEngine* engine = activeEngine_.load()) engine->append(buffer, speaker);
}

void OnDeviceTranscriber::pause() {
    if (SpeechEngine* engine = activeEngine_.load()) engine->pause();
}

void OnDeviceTranscriber::resume() {
    if (SpeechEngine* engine = activeEngine_.load()) engine->resume();
}

void OnDeviceTranscriber::stop() {
    if (SpeechEngine* engine = activeEngine_.load()) engine->stop();
}

SpeechEngine& OnDeviceTranscriber::engine() {
    const bool streaming = kind_ == SpeechEngineKind::streaming;
    std::unique_ptr<SpeechEngine>& slot = streaming ? streamingEngine_ : taskEngine_;
    if (!slot) {
        slot = streaming ? makeStreamingEngine_() : makeTaskEngine_();
        wire(*slot);
        // Published only after wiring, so a capture thread never sees an engine whose callbacks
        // are still being assigned. The engine stays in its slot, which keeps this raw pointer
        // valid while the transcriber lives.
        activeEngine_ = slot.get();
    }
    return *slot;
}

void OnDeviceTranscriber::wire(SpeechEngine& engine) {
    // Weak, because the transcriber owns the engine: a shared pointer inside the engine's
    // callbacks would form a cycle and neither would be freed. This needs an owning `shared_ptr`
    // to exist already, so wiring cannot move into the constructor.
    std::weak_ptr<OnDeviceTranscriber> weak = weak_from_this();
    engine.onPartialText = [weak](MeetingSpeaker speaker, const std::string& text) {
        if (auto self = weak.lock(); self && self->onPartialText)
            self->onPartialText(speaker, text);
    };
    engine.onFinalSegment = [weak](MeetingSpeaker speaker, const std::string& text, double start,
                                   double end) {
        if (auto self = weak.lock(); self && self->onFinalSegment)
            self->onFinalSegment(speaker, text, start, end);
    };
    engine.onDiagnosticWarning = [weak](const std::string& message) {
        if (auto self = weak.lock(); self && self->onDiagnosticWarning)
            self->onDiagnosticWarning(message);
    };
    engine.elapsedProvider = [weak] {
        auto self = weak.lock();
        // Also gives 0 once the transcriber is gone, so the engine can still ask for the time.
        return self && self->elapsedProvider ? self->elapsedProvider() : 0.0;
    };
}

}  // namespace quendra
