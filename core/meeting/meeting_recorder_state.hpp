#pragma once

#include <optional>
#include <utility>

#include "core/meeting/meeting_session_record.hpp"

namespace quendra {

// Where the meeting recorder stands; only `finished` carries a payload, its record.
class MeetingRecorderState {
  public:
    enum class Kind { idle, recording, paused, finished };

    static MeetingRecorderState idle() { return MeetingRecorderState(Kind::idle); }
    static MeetingRecorderState recording() { return MeetingRecorderState(Kind::recording); }
    static MeetingRecorderState paused() { return MeetingRecorderState(Kind::paused); }
    static MeetingRecorderState finished(MeetingSessionRecord record) {
        MeetingRecorderState state(Kind::finished);
        state.record_ = std::move(record);
        return state;
    }

    Kind kind() const { return kind_; }
    // Present exactly when finished.
    const std::optional<MeetingSessionRecord>& record() const { return record_; }
    // A meeting is open: recording or paused.
    bool isActive() const { return kind_ == Kind::recording || kind_ == Kind::paused; }

    friend bool operator==(const MeetingRecorderState&, const MeetingRecorderState&) = default;

  private:
    explicit MeetingRecorderState(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<MeetingSessionRecord> record_;
};

}  // namespace quendra
