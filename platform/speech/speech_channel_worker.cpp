/*
 * Runs a speech decoder on a worker thread fed by one queue of loads, begins, audio and ends. The
 * public calls only queue items under the mutex; run takes them out in order and passes each to
 * its handle overload with the lock released, so events may take their time and the decoder state
 * needs no lock. A begin sets the token without which audio is ignored, and an end or a fatal
 * failure clears it. The segmentation decides which decode method gets the audio slices and when
 * an utterance becomes a final result.
 */
#include "platform/speech/speech_channel_worker.hpp"

#include <pthread.h>

#include <algorithm>

namespace quendra {
namespace {

constexpr double sampleRate = 16000;
// Audio is decoded in slices of 64 ms so that the end of speech and the task timing are
// noticed promptly even when a capture thread delivers large blocks.
constexpr std::size_t sliceSamples = 1024;

}  // namespace

// The thread starts in the last initializer, and thread_ is also the last member declared, so run
// never sees a member that is not yet constructed.
SpeechChannelWorker::SpeechChannelWorker(Segmentation segmentation, Events events,
                                         std::string threadName)
    : segmentation_(segmentation),
      events_(std::move(events)),
      threadName_(std::move(threadName)),
      thread_([this] { run(); }) {}

// Stops without draining the queue: run tests stopping_ before it takes an item, so waiting items
// are dropped, and a load among them gets no completion call. The item being handled finishes
// first, so the join can last as long as a model load.
SpeechChannelWorker::~SpeechChannelWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SpeechChannelWorker::load(PocketSphinxModel model, LoadCompletion completion) {
    enqueue(Load{std::move(model), std::move(completion)});
}

void SpeechChannelWorker::begin(Token token) {
    enqueue(Begin{token});
}

void SpeechChannelWorker::push(std::vector<float> samples) {
    {
        std::lock_guard lock(mutex_);
        // A block that does not fit is dropped whole: with 319,000 samples queued, 1,024 more
        // would make 320,024, above the limit of 320,000, so all 1,024 count as dropped.
        if (queuedSamples_ + samples.size() > maxQueuedSamples) {
            droppedSamples_ += samples.size();
            return;
        }
        queuedSamples_ += samples.size();
        queue_.emplace_back(Audio{std::move(samples)});
    }
    wake_.notify_one();
}

void SpeechChannelWorker::end() {
    {
        std::lock_guard lock(mutex_);
        // Loads and begins keep their places; only audio goes, and since queuedSamples_ counts
        // nothing else it returns to zero.
        std::erase_if(queue_, [](const Item& item) { return std::holds_alternative<Audio>(item); });
        queuedSamples_ = 0;
        queue_.emplace_back(End{});
    }
    wake_.notify_one();
}

std::size_t SpeechChannelWorker::droppedSamples() const {
    std::lock_guard lock(mutex_);
    return droppedSamples_;
}

void SpeechChannelWorker::enqueue(Item item) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    wake_.notify_one();
}

void SpeechChannelWorker::run() {
    pthread_setname_np(pthread_self(), threadName_.c_str());
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            item = std::move(queue_.front());
            queue_.pop_front();
            // Counted out before decoding, so the block being decoded no longer takes up room in
            // the queue limit.
            if (const auto* audio = std::get_if<Audio>(&item))
                queuedSamples_ -= audio->samples.size();
        }
        std::visit([this](auto& next) { handle(next); }, item);
    }
}

void SpeechChannelWorker::handle(Load& load) {
    // Loading the same model again leaves a running utterance and its token alone. Another model
    // ends listening first, while the decoder that owns the utterance still exists.
    if (decoder_ && decoder_->model() == load.model) {
        load.completion(std::nullopt);
        return;
    }
    handle(End{});
    // The old model goes before the new one loads: two at once would double the memory.
    decoder_.reset();
    auto made = PocketSphinxDecoder::create(load.model);
    // After a failed load decoder_ stays empty, so each begin reports a start failure until a load
    // succeeds.
    if (auto* error = std::get_if<std::string>(&made)) {
        load.completion(*error);
        return;
    }
    decoder_ = std::move(std::get<std::unique_ptr<PocketSphinxDecoder>>(made));
    load.completion(std::nullopt);
}

void SpeechChannelWorker::handle(const Begin& begin) {
    handle(End{});
    // Set before anything below can fail, because fail reports with this token.
    token_ = begin.token;
    if (!events_.onListening(begin.token)) {
        token_.reset();
        return;
    }
    if (!decoder_) {
        fail(Failure::start, "the speech model is not loaded");
        return;
    }
    if (segmentation_ == Segmentation::boundedTasks)
        beginTask();
    else if (!beginUtterance())
        fail(Failure::start, "the recogniser could not start");
}

void SpeechChannelWorker::handle(const Audio& audio) {
    if (!token_) return;
    // The token is tested again for each slice, since a failure inside the loop clears it and the
    // rest of the block must then be skipped. A block of 2,500 samples becomes slices of 1,024,
    // 1,024 and 452.
    for (std::size_t offset = 0; offset < audio.samples.size() && token_; offset += sliceSamples) {
        const std::span<const float> slice(audio.samples.data() + offset,
                                           std::min(sliceSamples, audio.samples.size() - offset));
        if (segmentation_ == Segmentation::boundedTasks)
            decodeBoundedTask(slice);
        else
            decodeUntilEndOfSpeech(slice);
    }
}

void SpeechChannelWorker::handle(const End&) {
    // inUtterance_ is true only while a decoder exists, so endUtterance can use it unchecked. The
    // text it returns is discarded here.
    if (inUtterance_) endUtterance();
    token_.reset();
    nextTaskAt_.reset();
}

void SpeechChannelWorker::decodeUntilEndOfSpeech(std::span<const float> slice) {
    if (!decoder_->process(slice)) {
        fail(Failure::decode, "the recogniser could not decode the audio");
        return;
    }
    audioClock_ += static_cast<double>(slice.size()) / sampleRate;
    const bool speech = decoder_->inSpeech();
    heardSpeech_ = heardSpeech_ || speech;
    // Silence before the first speech moves the clock on but gives neither partials nor a final;
    // the first silent slice after speech ends the utterance.
    if (!heardSpeech_) return;
    reportPartialIfNew();
    if (speech) return;
    events_.onFinal(*token_, endUtterance());
    if (!beginUtterance()) fail(Failure::start, "the recogniser could not start");
}

void SpeechChannelWorker::decodeBoundedTask(std::span<const float> slice) {
    const double sliceEnd = audioClock_ + static_cast<double>(slice.size()) / sampleRate;
    if (nextTaskAt_) {
        // After a failure the recogniser rests; the audio of that pause is not decoded.
        audioClock_ = sliceEnd;
        // The slice that reaches the restart time is not decoded either. With the clock at 10.0
        // and a restart due at 10.1, slices ending at 10.064 and 10.128 are both skipped, and the
        // task begins after the second.
        if (audioClock_ >= *nextTaskAt_) beginTask();
        return;
    }
    if (!decoder_->process(slice)) {
        // Unlike fail, this path keeps the token, so the same stretch of listening goes on with a
        // new task after the pause.
        endUtterance();
        events_.onError(*token_, Failure::decode, "the recogniser could not decode the audio");
        nextTaskAt_ =
            RecognitionTaskTiming::restartAt(RecognitionTaskTiming::EndReason::error, sliceEnd);
        audioClock_ = sliceEnd;
        return;
    }
    audioClock_ = sliceEnd;
    reportPartialIfNew();
    if (auto reason = timing_.dueEnd(audioClock_)) {
        events_.onFinal(*token_, endUtterance());
        nextTaskAt_ = RecognitionTaskTiming::restartAt(*reason, audioClock_);
        // When the restart time is already reached, the next task begins here, so the following
        // slice is decoded without a pause.
        if (audioClock_ >= *nextTaskAt_) beginTask();
    }
}

bool SpeechChannelWorker::beginUtterance() {
    // Forgetting the old text lets the same words, spoken again, be reported as new, and keeps
    // them from becoming the fallback text of this utterance.
    lastHypothesis_.clear();
    partialCadence_.restart();
    heardSpeech_ = false;
    inUtterance_ = decoder_->startUtterance();
    return inUtterance_;
}

void SpeechChannelWorker::beginTask() {
    nextTaskAt_.reset();
    if (!beginUtterance()) {
        fail(Failure::start, "the recogniser could not start");
        return;
    }
    timing_.begin(audioClock_);
    events_.onTaskBegun(*token_);
}

std::string SpeechChannelWorker::endUtterance() {
    inUtterance_ = false;
    // The last reported partial stands in when the decoder cannot finish or finishes with no text,
    // so words already shown are not lost from the final.
    if (!decoder_->endUtterance()) return lastHypothesis_;
    std::string final = decoder_->hypothesis();
    return final.empty() ? lastHypothesis_ : final;
}

void SpeechChannelWorker::reportPartialIfNew() {
    if (!partialCadence_.isDue(audioClock_)) return;
    std::string hypothesis = decoder_->hypothesis();
    // The cadence is told of every query, even one that gave no text; only changed text reaches
    // the task timing and the listener.
    partialCadence_.asked(audioClock_, !hypothesis.empty());
    if (hypothesis.empty() || hypothesis == lastHypothesis_) return;
    lastHypothesis_ = std::move(hypothesis);
    timing_.noteText(audioClock_);
    events_.onPartial(*token_, lastHypothesis_);
}

// Needs a token and clears it last, as onError still uses it. Audio is then ignored until the next
// begin.
void SpeechChannelWorker::fail(Failure failure, const std::string& message) {
    if (inUtterance_) endUtterance();
    events_.onError(*token_, failure, message);
    token_.reset();
}

}  // namespace quendra
