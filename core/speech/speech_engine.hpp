#pragma once

#include <functional>
#include <string>
#include <variant>

#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"
#include "core/speech/pcm_audio_buffer.hpp"
#include "core/speech/transcriber_error.hpp"

namespace quendra {

// The label of the language model in use, or why preparation failed.
using TranscriberPrepareResult = std::variant<std::string, TranscriberError>;

// What every on-device speech engine offers the transcriber: one recognition channel per
// speaker of the mode, fed from the capture threads, results on the main thread.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    // Trimmed, non-empty guesses for the utterance in progress; main thread.
    std::function<void(MeetingSpeaker, const std::string&)> onPartialText;
    // Trimmed, non-empty finished utterances with their times on the meeting clock.
    std::function<void(MeetingSpeaker, const std::string&, double start, double end)>
        onFinalSegment;
    std::function<void(const std::string&)> onDiagnosticWarning;
    // Reads the meeting clock in seconds.
    std::function<double()> elapsedProvider;

    // Main thread; the completion runs on the main thread.
    virtual void prepare(std::function<void(TranscriberPrepareResult)> completion) = 0;
    virtual void start(MeetingCaptureMode mode) = 0;
    // Any thread; audio of a speaker without a channel is ignored.
    virtual void append(const PcmAudioBuffer& buffer, MeetingSpeaker speaker) = 0;
    // Commits the utterances in progress and stops feeding until `resume`.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

}  // namespace quendra
