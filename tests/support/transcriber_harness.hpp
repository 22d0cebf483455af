#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/speech/on_device_transcriber.hpp"
#include "platform/speech/pocket_sphinx_engine.hpp"

namespace quendra::testing {

// Drives a transcriber over the installed PocketSphinx model the way the recorder does,
// with the meeting clock running from the harness's creation, and records what comes back
// on the main thread and when.
class TranscriberHarness {
  public:
    using Clock = std::chrono::steady_clock;

    struct Event {
        enum class Kind { partial, final, notice } kind;
        MeetingSpeaker speaker;
        std::string text;
        double start = 0, end = 0;
        Clock::time_point receivedAt = Clock::now();
    };

    explicit TranscriberHarness(SpeechEngineKind kind, PocketSphinxEngine::Options options = {});

    TranscriberPrepareResult prepare();

    // Iterates the main context until `done`; the limit only keeps a broken build from
    // hanging the run.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(45));

    // The audio in 20 ms blocks, as a capture thread delivers it; any thread.
    void feed(MeetingSpeaker speaker, const PcmAudioBuffer& audio);

    std::string finals(MeetingSpeaker speaker, std::size_t from = 0) const;
    std::optional<std::size_t> firstOf(Event::Kind kind, MeetingSpeaker speaker,
                                       std::size_t from = 0) const;
    // The speaker's latest partial or final.
    const Event* lastOf(MeetingSpeaker speaker) const;
    // Waits until the speaker's finals since `from` say `sentence` within 15 % word error.
    bool awaitFinals(MeetingSpeaker speaker, const std::string& sentence, std::size_t from = 0);

    std::shared_ptr<OnDeviceTranscriber> transcriber;
    std::vector<Event> events;

  private:
    Clock::time_point started_ = Clock::now();
};

}  // namespace quendra::testing
