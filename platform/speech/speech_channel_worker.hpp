#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/speech/partial_hypothesis_cadence.hpp"
#include "core/speech/recognition_task_timing.hpp"
#include "platform/speech/pocket_sphinx_decoder.hpp"
#include "platform/speech/pocket_sphinx_model.hpp"

namespace quendra {

// Names one stretch of listening: the recording it belongs to and which start or resume
// of it. Results carry it so that late ones of an ended stretch can be told apart.
struct SpeechChannelToken {
    std::int64_t generation = 0;
    std::int64_t epoch = 0;
    friend bool operator==(const SpeechChannelToken&, const SpeechChannelToken&) = default;
};

// One speaker's recogniser on its own thread. Audio comes in through a bounded queue from
// the capture thread; decoding, which takes about a quarter of real time, never runs on a
// capture or the main thread. The decoder is loaded once and kept across meetings.
//
// Utterances end either where the recogniser's voice-activity detection reports the end
// of speech (`endOfSpeech`), or by the bounded-task timing, measured in seconds of audio
// decoded (`boundedTasks`).
class SpeechChannelWorker {
  public:
    enum class Segmentation { endOfSpeech, boundedTasks };
    // Whether the recogniser failed to begin listening or while decoding.
    enum class Failure { start, decode };
    using Token = SpeechChannelToken;

    // All called on the worker thread.
    struct Events {
        // The channel is ready for audio; false when its recording has already ended,
        // which winds it down at once.
        std::function<bool(Token)> onListening;
        // A bounded task began.
        std::function<void(Token)> onTaskBegun;
        // The recogniser revised its guess for the utterance in progress.
        std::function<void(Token, const std::string&)> onPartial;
        // An utterance or task ended with this text (possibly empty).
        std::function<void(Token, const std::string&)> onFinal;
        std::function<void(Token, Failure, const std::string&)> onError;
    };
    // Empty on success, otherwise why the model could not be loaded. Worker thread.
    using LoadCompletion = std::function<void(std::optional<std::string>)>;

    // Twenty seconds of 16 kHz audio: far more than a decoder running at a quarter of real
    // time ever falls behind, small enough that a stalled one cannot eat memory.
    static constexpr std::size_t maxQueuedSamples = 20 * 16000;

    // `threadName` names the worker's thread for the system's tools (at most 15 bytes).
    SpeechChannelWorker(Segmentation segmentation, Events events, std::string threadName);
    ~SpeechChannelWorker();
    SpeechChannelWorker(const SpeechChannelWorker&) = delete;
    SpeechChannelWorker& operator=(const SpeechChannelWorker&) = delete;

    // Loads the model unless it is the one already loaded.
    void load(PocketSphinxModel model, LoadCompletion completion);
    // Starts listening for `token`, ending whatever was in progress without a result.
    void begin(Token token);
    // 16 kHz mono audio, any thread. Dropped when the queue is full.
    void push(std::vector<float> samples);
    // Ends the utterance in progress without a result and stops listening; audio still
    // queued belongs to it and is discarded.
    void end();

    std::size_t droppedSamples() const;

  private:
    struct Load {
        PocketSphinxModel model;
        LoadCompletion completion;
    };
    struct Begin {
        Token token;
    };
    struct Audio {
        std::vector<float> samples;
    };
    struct End {};
    using Item = std::variant<Load, Begin, Audio, End>;

    void enqueue(Item item);
    void run();
    void handle(Load& load);
    void handle(const Begin& begin);
    void handle(const Audio& audio);
    void handle(const End&);

    void decodeUntilEndOfSpeech(std::span<const float> slice);
    void decodeBoundedTask(std::span<const float> slice);
    bool beginUtterance();
    void beginTask();
    // Ends the decoder's utterance; its final hypothesis, or empty.
    std::string endUtterance();
    void reportPartialIfNew();
    void fail(Failure failure, const std::string& message);

    const Segmentation segmentation_;
    const Events events_;
    const std::string threadName_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    std::size_t queuedSamples_ = 0;
    std::size_t droppedSamples_ = 0;
    bool stopping_ = false;

    // Worker thread only.
    std::unique_ptr<PocketSphinxDecoder> decoder_;
    std::optional<Token> token_;
    bool inUtterance_ = false;
    bool heardSpeech_ = false;
    std::string lastHypothesis_;
    PartialHypothesisCadence partialCadence_;
    double audioClock_ = 0;
    RecognitionTaskTiming timing_;
    std::optional<double> nextTaskAt_;

    std::thread thread_;
};

}  // namespace quendra
