#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/uuid.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// One utterance of one speaker. Times are seconds on the meeting clock: active, unpaused
// recording since the recording started.
class TranscriptCue {
  public:
    // Normalises its input so that no cue starts before 0 or ends before it starts (NaN
    // counts as too early) and the text carries no white space at either end. A text that
    // trims to nothing stays empty; dropping such cues is up to the caller.
    TranscriptCue(Uuid id, MeetingSpeaker speaker, double startTime, double endTime,
                  std::string text);

    // Takes the values as they stand, without the constructor's normalisation; absent
    // unless every key is present with a value of the right type.
    static std::optional<TranscriptCue> fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    const Uuid& id() const { return id_; }
    MeetingSpeaker speaker() const { return speaker_; }
    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    const std::string& text() const& { return text_; }
    // Lets a cue about to be replaced hand its text on without a copy.
    std::string text() && { return std::move(text_); }

    friend bool operator==(const TranscriptCue&, const TranscriptCue&) = default;

  private:
    struct AsStored {};
    TranscriptCue(AsStored, Uuid id, MeetingSpeaker speaker, double startTime, double endTime,
                  std::string text);

    Uuid id_;
    MeetingSpeaker speaker_;
    double startTime_;
    double endTime_;
    std::string text_;
};

}  // namespace quendra
