/*
 * Turns the recogniser's callbacks into shown and committed text, with one utterance record per
 * speaker. A channel start resets that record, partials update it and are shown, and a final or a
 * request to commit what is in progress commits its text. The engine's clock time goes into each
 * of these steps.
 */
#include "platform/speech/pocket_sphinx_streaming_engine.hpp"

#include "core/configuration/desktop_words.hpp"

namespace quendra {

PocketSphinxStreamingEngine::PocketSphinxStreamingEngine(Options options)
    : PocketSphinxEngine(SpeechChannelWorker::Segmentation::endOfSpeech, std::move(options)) {}

PocketSphinxStreamingEngine::~PocketSphinxStreamingEngine() = default;

void PocketSphinxStreamingEngine::channelStarted(MeetingSpeaker speaker, bool) {
    // The map creates the record on first use; a new recording and a resume are treated alike.
    utterances_[speaker].restartAt(clock());
}

void PocketSphinxStreamingEngine::partialReceived(MeetingSpeaker speaker, const std::string& text) {
    showPartial(speaker, utterances_[speaker].partial(text, clock()));
}

void PocketSphinxStreamingEngine::finalReceived(MeetingSpeaker speaker, const std::string& text) {
    commit(speaker, utterances_[speaker].final(text, clock()));
}

void PocketSphinxStreamingEngine::errorReceived(MeetingSpeaker,
                                                SpeechChannelWorker::Failure failure,
                                                const std::string& message) {
    // Either way the speaker gets no more text until the next start.
    if (failure == SpeechChannelWorker::Failure::start)
        warn("Could not start " + std::string(DesktopWords::speechEngine) + ": " + message);
    else
        warn("On-device transcription note: " + message);
}

void PocketSphinxStreamingEngine::commitInProgress(MeetingSpeaker speaker) {
    commit(speaker, utterances_[speaker].commitPartial(clock()));
}

}  // namespace quendra
