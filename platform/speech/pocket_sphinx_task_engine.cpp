/*
 * Gathers each speaker's text in a recognition task and commits it from there. Partials and finals
 * are noted in the same object; a final, an error or an outside request then commits through
 * commitInProgress, which takes the latest text noted.
 */
#include "platform/speech/pocket_sphinx_task_engine.hpp"

namespace quendra {

PocketSphinxTaskEngine::PocketSphinxTaskEngine(Options options)
    : PocketSphinxEngine(SpeechChannelWorker::Segmentation::boundedTasks, std::move(options)) {}

PocketSphinxTaskEngine::~PocketSphinxTaskEngine() = default;

void PocketSphinxTaskEngine::channelStarted(MeetingSpeaker speaker, bool newRecording) {
    // A recording's notices start afresh; a resume keeps them.
    if (newRecording) tasks_[speaker] = RecognitionTask();
    tasks_[speaker].begin(clock());
}

void PocketSphinxTaskEngine::taskBegun(MeetingSpeaker speaker) {
    tasks_[speaker].begin(clock());
}

void PocketSphinxTaskEngine::partialReceived(MeetingSpeaker speaker, const std::string& text) {
    showPartial(speaker, tasks_[speaker].noteText(text));
}

void PocketSphinxTaskEngine::finalReceived(MeetingSpeaker speaker, const std::string& text) {
    // Noted first, because the commit reads the task and is handed no text.
    tasks_[speaker].noteText(text);
    commitInProgress(speaker);
}

void PocketSphinxTaskEngine::errorReceived(MeetingSpeaker speaker, SpeechChannelWorker::Failure,
                                           const std::string& message) {
    // Text heard before the error is committed whether or not a notice follows.
    commitInProgress(speaker);
    if (auto notice = tasks_[speaker].diagnosticFor(message)) warn(*notice);
}

void PocketSphinxTaskEngine::commitInProgress(MeetingSpeaker speaker) {
    commit(speaker, tasks_[speaker].commitLatest(clock()));
}

}  // namespace quendra
