#pragma once

#include <map>

#include "core/speech/recognition_task.hpp"
#include "platform/speech/pocket_sphinx_engine.hpp"

namespace quendra {

// Cuts each speaker's audio into bounded recognition tasks by the task timing rather than
// by the recogniser's end-of-speech detection; every task's text is one segment, from the
// moment the task began to its end.
class PocketSphinxTaskEngine : public PocketSphinxEngine {
  public:
    explicit PocketSphinxTaskEngine(Options options = {});
    ~PocketSphinxTaskEngine() override;

  private:
    void channelStarted(MeetingSpeaker speaker, bool newRecording) override;
    void taskBegun(MeetingSpeaker speaker) override;
    void partialReceived(MeetingSpeaker speaker, const std::string& text) override;
    void finalReceived(MeetingSpeaker speaker, const std::string& text) override;
    void errorReceived(MeetingSpeaker speaker, SpeechChannelWorker::Failure failure,
                       const std::string& message) override;
    void commitInProgress(MeetingSpeaker speaker) override;

    std::map<MeetingSpeaker, RecognitionTask> tasks_;
};

}  // namespace quendra
