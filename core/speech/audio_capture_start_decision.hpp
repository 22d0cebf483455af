#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "core/speech/audio_capture_error.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// A fallback the Adviser is told about when a meeting records fewer sources than asked.
struct AudioCaptureNotice {
    std::string message;
    // True only for the system-audio permission text: the notice offers the settings button.
    bool showsSettings = false;

    friend bool operator==(const AudioCaptureNotice&, const AudioCaptureNotice&) = default;
};

struct AudioCaptureStartOutcome {
    // Empty when the meeting records; then every source that started keeps running.
    std::optional<AudioCaptureError> error;
    std::optional<AudioCaptureNotice> notice;

    friend bool operator==(const AudioCaptureStartOutcome&,
                           const AudioCaptureStartOutcome&) = default;
};

// Decides whether a meeting's capture has started, from the mode and the result of starting
// each source. A source is named by its speaker: the microphone is the Adviser, the call's
// audio the Client. An in-person meeting needs the microphone; an online meeting starts
// when either source runs, and says which one is missing.
class AudioCaptureStartDecision {
  public:
    explicit AudioCaptureStartDecision(MeetingCaptureMode mode);

    MeetingCaptureMode mode() const { return mode_; }
    // The microphone always; the call's audio only online.
    std::span<const MeetingSpeaker> sourcesToStart() const;
    // Empty when the source runs. A source's first result counts; later ones are ignored,
    // as are results for a source the mode does not start.
    void recordStart(MeetingSpeaker source, std::optional<AudioCaptureError> failure);
    // Known once every source to start has reported.
    std::optional<AudioCaptureStartOutcome> outcome() const;

  private:
    struct SourceResult {
        bool reported = false;
        std::optional<AudioCaptureError> failure;
    };

    AudioCaptureStartOutcome onlineOutcome() const;
    const SourceResult& resultOf(MeetingSpeaker source) const {
        return results_[static_cast<std::size_t>(source)];
    }

    MeetingCaptureMode mode_;
    std::array<SourceResult, 2> results_;
};

}  // namespace quendra
