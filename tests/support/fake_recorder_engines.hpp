#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/repeating_timer.hpp"
#include "core/meeting/recording_indicator.hpp"
#include "core/speech/audio_capturing.hpp"
#include "core/speech/speech_engine.hpp"

namespace quendra {

// What the fakes below were asked to do, in order, across all of them.
using CallLog = std::vector<std::string>;

// Keeps each start's completion for the test to answer.
class FakeAudioCapture final : public AudioCapturing {
  public:
    explicit FakeAudioCapture(CallLog& log) : log_(log) {}

    void start(MeetingCaptureMode mode, StartCompletion completion) override {
        log_.push_back(std::string("capture.start ") +
                       std::string(meeting_capture_mode::rawValue(mode)));
        // Only the latest completion is kept, so a second start before completeStart replaces the
        // first.
        pendingStart = std::move(completion);
    }
    void setPaused(bool paused) override {
        log_.push_back(paused ? "capture.setPaused true" : "capture.setPaused false");
    }
    void clearPausedFlag() override { log_.push_back("capture.clearPausedFlag"); }
    void stop() override { log_.push_back("capture.stop"); }
    void reconnectEndedSources() override { log_.push_back("capture.reconnectEndedSources"); }

    // Answers the pending start, with success when no error is given. Call it only after start has
    // stored a completion.
    void completeStart(std::optional<AudioCaptureError> error = std::nullopt) {
        // Moved out and cleared before the call, so a completion that starts the capture again
        // stores a new pending start that is not wiped afterwards.
        auto completion = std::move(pendingStart);
        pendingStart = nullptr;
        completion(std::move(error));
    }

    StartCompletion pendingStart;

  private:
    CallLog& log_;
};

// Behaves like an engine at its edges: pausing and stopping commit each speaker's
// utterance in progress as a final segment, timed on the meeting clock it is given.
class FakeSpeechEngine final : public SpeechEngine {
  public:
    explicit FakeSpeechEngine(CallLog& log) : log_(log) {}

    void prepare(std::function<void(TranscriberPrepareResult)> completion) override {
        log_.push_back("transcriber.prepare");
        pendingPrepare = std::move(completion);
    }
    void start(MeetingCaptureMode mode) override {
        log_.push_back(std::string("transcriber.start ") +
                       std::string(meeting_capture_mode::rawValue(mode)));
    }
    void append(const PcmAudioBuffer& buffer, MeetingSpeaker) override {
        // Buffers are counted rather than logged, which keeps the log independent of how the audio
        // is cut up. The counter is atomic, so a test may read it while another thread appends.
        appendedFrames += buffer.frameCount();
    }
    void pause() override {
        log_.push_back("transcriber.pause");
        commitUtterancesInProgress();
    }
    void resume() override { log_.push_back("transcriber.resume"); }
    void stop() override {
        log_.push_back("transcriber.stop");
        commitUtterancesInProgress();
    }

    // Needs an earlier prepare, as calling an empty std::function throws. The callback is taken
    // out first, as in completeStart.
    void completePrepare(TranscriberPrepareResult result) {
        auto completion = std::move(pendingPrepare);
        pendingPrepare = nullptr;
        completion(std::move(result));
    }
    // A partial the engine reports and will commit at the next pause or stop.
    void hear(MeetingSpeaker speaker, const std::string& text, double startedAt) {
        // One utterance is held per speaker: hearing the same speaker again replaces the text and
        // start time instead of adding a segment.
        inProgress[speaker] = {text, startedAt};
        if (onPartialText) onPartialText(speaker, text);
    }

    std::function<void(TranscriberPrepareResult)> pendingPrepare;
    std::atomic<std::size_t> appendedFrames = 0;
    std::map<MeetingSpeaker, std::pair<std::string, double>> inProgress;

  private:
    // Ends each utterance at the current meeting time, or at 0 without a clock. Words heard from
    // 2.0 and paused at 5.0 give a final segment from 2.0 to 5.0; a stop right after that commits
    // nothing more.
    void commitUtterancesInProgress() {
        const double now = elapsedProvider ? elapsedProvider() : 0;
        // The map is emptied before the first callback runs, so a callback may call hear without
        // disturbing this loop. Segments come in the map's key order, not in the order they were
        // heard.
        for (const auto& [speaker, utterance] : std::exchange(inProgress, {}))
            if (onFinalSegment) onFinalSegment(speaker, utterance.first, utterance.second, now);
    }

    CallLog& log_;
};

// Keeps just the kind of the state, not the state itself. Equality compares `elapsed` exactly,
// with no tolerance.
struct IndicatorUpdate {
    MeetingRecorderState::Kind kind;
    double elapsed;
    friend bool operator==(const IndicatorUpdate&, const IndicatorUpdate&) = default;
};

class FakeRecordingIndicator final : public RecordingIndicator {
  public:
    explicit FakeRecordingIndicator(CallLog& log) : log_(log) {}

    void update(const MeetingRecorderState& state, double elapsedSeconds) override {
        log_.push_back("indicator.update");
        updates.push_back({state.kind(), elapsedSeconds});
    }

    std::vector<IndicatorUpdate> updates;

  private:
    CallLog& log_;
};

// Fires only when the test says so.
class FakeRepeatingTimer final : public RepeatingTimer {
  public:
    explicit FakeRepeatingTimer(CallLog& log) : log_(log) {}

    void start(std::chrono::milliseconds every, std::function<void()> tick) override {
        log_.push_back("timer.start");
        interval = every;
        // The stored tick doubles as the running flag: start sets it, stop clears it.
        onTick = std::move(tick);
    }
    void stop() override {
        log_.push_back("timer.stop");
        onTick = nullptr;
    }
    bool running() const { return static_cast<bool>(onTick); }
    // Runs the tick once, on the caller's thread, whatever `interval` says. Check running() first
    // if the timer may be stopped, since an empty tick throws.
    void fire() const { onTick(); }

    std::chrono::milliseconds interval{0};
    std::function<void()> onTick;

  private:
    CallLog& log_;
};

}  // namespace quendra
