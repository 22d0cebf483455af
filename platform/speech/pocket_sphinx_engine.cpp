/*
 * Runs one recogniser per speaker and brings its results to the main thread. prepare loads the
 * model into both workers; start and resume go through listen, which gives each active speaker a
 * fresh token; append feeds the speaker's worker; pause and stop clear the token and have the
 * subclass commit what is in progress. Results pass through postResult, which compares tokens on
 * delivery. Capture threads and workers consult table_, while tokens and the speaker list stay on
 * the main thread.
 */
#include "platform/speech/pocket_sphinx_engine.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <glib.h>

#include "core/speech/speech_language.hpp"
#include "platform/base/debug_log.hpp"
#include "platform/base/main_context_post.hpp"

namespace quendra {
namespace {

// Indexes channels_, which has two places; a further speaker would share the second.
std::size_t indexOf(MeetingSpeaker speaker) {
    return speaker == MeetingSpeaker::adviser ? 0 : 1;
}

// A queue that overflowed means the recogniser fell behind and audio went untranscribed;
// worth knowing when investigating a poor transcript.
void reportSkippedAudio(MeetingSpeaker speaker, std::size_t samples) {
    const char* debug = std::getenv("QUENDRA_DEBUG");
    if (samples == 0 || !debug || std::strcmp(debug, "1") != 0) return;
    std::fprintf(stderr,
                 "quendra: speech: %.1f s of %s audio skipped, the recogniser fell behind\n",
                 static_cast<double>(samples) / SpeechAudioResampler::targetSampleRate,
                 std::string(meeting_speaker::rawValue(speaker)).c_str());
}

// When a result reached the main thread, for measuring how far the transcript trails the
// speech; never its words.
void noteResult(std::string_view kind, MeetingSpeaker speaker) {
    if (!DebugLog::enabled()) return;
    DebugLog::note("speech", std::string(kind) + " " +
                                 std::string(meeting_speaker::rawValue(speaker)) +
                                 " monotonic_us=" + std::to_string(g_get_monotonic_time()));
}

// Both recognisers load at once, one per worker; preparation finishes with the slower.
struct PendingLoads {
    std::mutex mutex;
    // Must equal the number of workers prepare loads: too high and the completion never comes, too
    // low and it comes before the last one is ready.
    int remaining = 2;
    std::optional<std::string> error;
};

}  // namespace

PocketSphinxEngine::PocketSphinxEngine(SpeechChannelWorker::Segmentation segmentation,
                                       Options options)
    : options_(std::move(options)) {
    for (MeetingSpeaker speaker : meeting_speaker::allCases)
        channel(speaker).worker = std::make_unique<SpeechChannelWorker>(
            segmentation, eventsFor(speaker),
            "speech-" + std::string(meeting_speaker::rawValue(speaker)));
}

// Resets the workers while table_ and alive_ still exist, since their events use both.
PocketSphinxEngine::~PocketSphinxEngine() {
    for (Channel& each : channels_) each.worker.reset();
}

void PocketSphinxEngine::prepare(std::function<void(TranscriberPrepareResult)> completion) {
    const std::filesystem::path root = options_.modelRoot;
    // A candidate is accepted only if its model files are found; the second lookup below is
    // dereferenced unchecked on the strength of that.
    const std::optional<std::string> identifier = speech_language::choose(
        speech_language::candidates(options_.currentLocale),
        [&](const std::string& id) { return PocketSphinxModel::find(root, id).has_value(); });
    if (!identifier) {
        // Posted, as on the path below, rather than called from within prepare.
        postToMainContext([completion = std::move(completion)] {
            completion(TranscriberError::onDeviceUnavailable());
        });
        return;
    }
    const PocketSphinxModel model = *PocketSphinxModel::find(root, *identifier);
    auto pending = std::make_shared<PendingLoads>();
    // Expects one call per worker, in either order, and reports only at the last. If the first
    // load fails and the second succeeds, remaining goes from 2 to 1 to 0 and the completion still
    // gets the error. With two failures the earlier one is kept.
    auto loaded = [pending, completion = std::move(completion),
                   label = speech_language::label(*identifier)](std::optional<std::string> error) {
        std::lock_guard lock(pending->mutex);
        if (error && !pending->error) pending->error = error;
        if (--pending->remaining > 0) return;
        TranscriberPrepareResult result = label;
        if (pending->error) result = TranscriberError::failed(*pending->error);
        postToMainContext([completion, result] { completion(result); });
    };
    for (Channel& each : channels_) each.worker->load(model, loaded);
}

void PocketSphinxEngine::start(MeetingCaptureMode mode) {
    // Ends a meeting still running, so that its text is committed before the new generation
    // begins.
    stop();
    generation_ = table_.beginGeneration();
    activeSpeakers_ = speechChannelSpeakers(mode);
    for (MeetingSpeaker speaker : activeSpeakers_) listen(speaker, true);
}

void PocketSphinxEngine::append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker) {
    // Called from capture threads, so it asks table_ and not activeSpeakers_, which belongs to the
    // main thread.
    if (buffer.frameCount() == 0 || !table_.accepts(speaker)) return;
    Channel& target = channel(speaker);
    std::optional<PcmAudioBuffer> adapted;
    {
        // The lock covers only the resampler; pushing to the worker happens outside it.
        std::lock_guard lock(target.resamplerMutex);
        adapted = target.resampler.adapt(buffer);
    }
    // Audio at any other rate would be heard as noise, so a buffer that cannot be adapted
    // is left out rather than passed on.
    if (adapted) target.worker->push(std::move(adapted->samples));
}

void PocketSphinxEngine::pause() {
    // A pause without active speakers is ignored, so paused_ is never set before a start.
    if (paused_ || activeSpeakers_.empty()) return;
    paused_ = true;
    table_.setPaused(true);
    for (MeetingSpeaker speaker : activeSpeakers_) {
        Channel& paused = channel(speaker);
        paused.worker->end();
        // With the token gone, results already posted are dropped on delivery; otherwise a late
        // one could repeat the text committed on the next line.
        paused.token.reset();
        commitInProgress(speaker);
    }
}

void PocketSphinxEngine::resume() {
    if (!paused_) return;
    paused_ = false;
    table_.setPaused(false);
    for (MeetingSpeaker speaker : activeSpeakers_) listen(speaker, false);
}

void PocketSphinxEngine::stop() {
    table_.endGeneration();
    for (MeetingSpeaker speaker : activeSpeakers_) {
        Channel& stopped = channel(speaker);
        stopped.worker->end();
        stopped.token.reset();
        // If the engine is paused, pause has already committed this speaker's text.
        if (!paused_) commitInProgress(speaker);
        // The worker's count runs on across meetings, so only the growth is reported: 16000 after
        // one stop and 24000 after the next reports 8000.
        const std::size_t dropped = stopped.worker->droppedSamples();
        reportSkippedAudio(speaker, dropped - stopped.droppedReported);
        stopped.droppedReported = dropped;
    }
    activeSpeakers_.clear();
    paused_ = false;
}

std::optional<double> PocketSphinxEngine::clock() const {
    if (!elapsedProvider) return std::nullopt;
    return elapsedProvider();
}

void PocketSphinxEngine::showPartial(MeetingSpeaker speaker,
                                     const std::optional<std::string>& text) {
    if (!text || !onPartialText) return;
    noteResult("partial", speaker);
    onPartialText(speaker, *text);
}

void PocketSphinxEngine::commit(MeetingSpeaker speaker, const std::optional<SpeechCommit>& commit) {
    if (!commit || !onFinalSegment) return;
    noteResult("final", speaker);
    onFinalSegment(speaker, commit->text, commit->segment.start, commit->segment.end);
}

void PocketSphinxEngine::warn(const std::string& message) {
    if (onDiagnosticWarning) onDiagnosticWarning(message);
}

PocketSphinxEngine::Channel& PocketSphinxEngine::channel(MeetingSpeaker speaker) {
    return channels_[indexOf(speaker)];
}

void PocketSphinxEngine::listen(MeetingSpeaker speaker, bool newRecording) {
    // The epoch grows with every call and is never reset. A start with two speakers uses 1 and 2,
    // a resume 3 and 4 in the same generation, so results from before the pause no longer match.
    const Token token{generation_, ++epoch_};
    channel(speaker).token = token;
    // Audio is taken from now on: the worker reaches it only after beginning to listen.
    table_.registerIfCurrent(speaker, generation_);
    // The subclass prepares its state before the worker can produce results for the new token.
    channelStarted(speaker, newRecording);
    channel(speaker).worker->begin(token);
}

SpeechChannelWorker::Events PocketSphinxEngine::eventsFor(MeetingSpeaker speaker) {
    SpeechChannelWorker::Events events;
    // Answered directly from table_ instead of through postResult, because the worker needs the
    // value at once.
    events.onListening = [this](Token token) { return table_.isCurrent(token.generation); };
    events.onTaskBegun = [this, speaker](Token token) {
        postResult(speaker, token, [this, speaker] { taskBegun(speaker); });
    };
    // The text is captured by copy, since delivery happens after this event has returned.
    events.onPartial = [this, speaker](Token token, const std::string& text) {
        postResult(speaker, token, [this, speaker, text] { partialReceived(speaker, text); });
    };
    events.onFinal = [this, speaker](Token token, const std::string& text) {
        postResult(speaker, token, [this, speaker, text] { finalReceived(speaker, text); });
    };
    events.onError = [this, speaker](Token token, SpeechChannelWorker::Failure failure,
                                     const std::string& message) {
        postResult(speaker, token,
                   [this, speaker, failure, message] { errorReceived(speaker, failure, message); });
    };
    return events;
}

void PocketSphinxEngine::postResult(MeetingSpeaker speaker, Token token,
                                    std::function<void()> deliver) {
    postToMainContext(
        [this, alive = std::weak_ptr<bool>(alive_), speaker, token, deliver = std::move(deliver)] {
            // alive is tested first because everything after it reads this. An empty token differs
            // from any real one, so nothing passes after a pause or stop.
            if (alive.expired() || channel(speaker).token != token) return;
            deliver();
        });
}

}  // namespace quendra
