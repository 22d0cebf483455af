#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/uuid.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_capture_mode.hpp"

namespace quendra {

// A finished meeting, as the session controller hands it over when recording stops.
class MeetingSessionRecord {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Keeps every field exactly as given.
    MeetingSessionRecord(Uuid id, std::string title, MeetingCaptureMode mode, TimePoint startedAt,
                         TimePoint endedAt, std::string adviserNotes,
                         std::vector<TranscriptCue> cues);

    // Absent unless every key is present with a value of the right type. Points in time are
    // ISO 8601 in UTC with nanoseconds, so a record reads back equal to the one written.
    static std::optional<MeetingSessionRecord> fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    const Uuid& id() const { return id_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    MeetingCaptureMode mode() const { return mode_; }
    void setMode(MeetingCaptureMode mode) { mode_ = mode; }
    TimePoint startedAt() const { return startedAt_; }
    TimePoint endedAt() const { return endedAt_; }
    const std::string& adviserNotes() const { return adviserNotes_; }
    void setAdviserNotes(std::string notes) { adviserNotes_ = std::move(notes); }
    // In commit order, not sorted.
    const std::vector<TranscriptCue>& cues() const { return cues_; }
    void setCues(std::vector<TranscriptCue> cues) { cues_ = std::move(cues); }

    // Wall-clock span from start to stop, pauses included; never negative.
    double durationSeconds() const;
    // Words of all cue texts (the notes are not counted).
    std::size_t wordCount() const;

    friend bool operator==(const MeetingSessionRecord&, const MeetingSessionRecord&) = default;

  private:
    Uuid id_;
    std::string title_;
    MeetingCaptureMode mode_;
    TimePoint startedAt_;
    TimePoint endedAt_;
    std::string adviserNotes_;
    std::vector<TranscriptCue> cues_;
};

}  // namespace quendra
