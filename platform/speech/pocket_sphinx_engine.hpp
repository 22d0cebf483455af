#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/speech/meeting_speaker.hpp"
#include "core/speech/speech_channel_table.hpp"
#include "core/speech/speech_engine.hpp"
#include "core/speech/speech_segment.hpp"
#include "platform/speech/pocket_sphinx_model.hpp"
#include "platform/speech/speech_audio_resampler.hpp"
#include "platform/speech/speech_channel_worker.hpp"

namespace quendra {

// What the two PocketSphinx engines share: one recogniser per speaker on its own worker
// thread, loaded by `prepare` and kept across meetings; audio adapted per speaker and
// queued from the capture threads; results moved to the main thread, where they are
// dropped when they belong to a stretch of listening that has since ended (a pause, a
// stop, a new start) or when the engine is gone. What a result means for the transcript
// is the engine's own business (the hooks below, main thread only).
class PocketSphinxEngine : public SpeechEngine {
  public:
    struct Options {
        std::filesystem::path modelRoot = PocketSphinxModel::defaultRoot();
        // The user's locale identifier ("en_AU"), a language candidate after Australian
        // English.
        std::optional<std::string> currentLocale;
    };

    ~PocketSphinxEngine() override;

    void prepare(std::function<void(TranscriberPrepareResult)> completion) override;
    void start(MeetingCaptureMode mode) override;
    void append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker) override;
    void pause() override;
    void resume() override;
    void stop() override;

  protected:
    PocketSphinxEngine(SpeechChannelWorker::Segmentation segmentation, Options options);

    // The meeting clock.
    std::optional<double> clock() const;
    void showPartial(MeetingSpeaker speaker, const std::optional<std::string>& text);
    void commit(MeetingSpeaker speaker, const std::optional<SpeechCommit>& commit);
    void warn(const std::string& message);

    // The speaker starts listening: `newRecording` at a start, otherwise at a resume.
    virtual void channelStarted(MeetingSpeaker speaker, bool newRecording) = 0;
    virtual void taskBegun(MeetingSpeaker) {}
    virtual void partialReceived(MeetingSpeaker speaker, const std::string& text) = 0;
    virtual void finalReceived(MeetingSpeaker speaker, const std::string& text) = 0;
    virtual void errorReceived(MeetingSpeaker speaker, SpeechChannelWorker::Failure failure,
                               const std::string& message) = 0;
    // Pause or stop: what the speaker has said so far becomes final now.
    virtual void commitInProgress(MeetingSpeaker speaker) = 0;

  private:
    using Token = SpeechChannelToken;

    struct Channel {
        std::mutex resamplerMutex;
        SpeechAudioResampler resampler;
        // Main thread: the stretch of listening whose results count.
        std::optional<Token> token;
        std::size_t droppedReported = 0;
        std::unique_ptr<SpeechChannelWorker> worker;
    };

    Channel& channel(MeetingSpeaker speaker);
    SpeechChannelWorker::Events eventsFor(MeetingSpeaker speaker);
    // Runs `deliver` on the main thread if the engine still exists and `token` is still
    // the speaker's current stretch.
    void postResult(MeetingSpeaker speaker, Token token, std::function<void()> deliver);
    void listen(MeetingSpeaker speaker, bool newRecording);

    const Options options_;
    SpeechChannelTable table_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Main thread.
    std::vector<MeetingSpeaker> activeSpeakers_;
    SpeechChannelTable::Generation generation_ = 0;
    std::int64_t epoch_ = 0;
    bool paused_ = false;
    // Last, so the workers stop before anything they call into goes.
    std::array<Channel, 2> channels_;
};

}  // namespace quendra
