#pragma once

#include <map>

#include "core/speech/streaming_utterance.hpp"
#include "platform/speech/pocket_sphinx_engine.hpp"

namespace quendra {

// Keeps one recognition running per speaker and ends an utterance wherever the
// recogniser's voice-activity detection hears speech end. An utterance begins on the
// meeting clock at its first partial.
class PocketSphinxStreamingEngine : public PocketSphinxEngine {
  public:
    explicit PocketSphinxStreamingEngine(Options options = {});
    ~PocketSphinxStreamingEngine() override;

  private:
    void channelStarted(MeetingSpeaker speaker, bool newRecording) override;
    void partialReceived(MeetingSpeaker speaker, const std::string& text) override;
    void finalReceived(MeetingSpeaker speaker, const std::string& text) override;
    void errorReceived(MeetingSpeaker speaker, SpeechChannelWorker::Failure failure,
                       const std::string& message) override;
    void commitInProgress(MeetingSpeaker speaker) override;

    std::map<MeetingSpeaker, StreamingUtterance> utterances_;
};

}  // namespace quendra
