#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// The speakers that get a recognition channel in a mode, in this order.
std::vector<MeetingSpeaker> speechChannelSpeakers(MeetingCaptureMode mode);

// Which speakers' channels take audio, shared by the main thread, the capture threads and
// the recognition workers. Every start and every stop opens a new generation; a channel
// whose start-up finishes after its generation has passed cannot register, so a quick
// stop or restart is safe against start-ups still in flight. Thread-safe.
class SpeechChannelTable {
  public:
    using Generation = std::int64_t;

    // A new recording; channels of every earlier generation are now stale.
    Generation beginGeneration();
    // Enters the speaker's channel if `generation` is still the current one.
    bool registerIfCurrent(MeetingSpeaker speaker, Generation generation);
    // Ends the recording: empties the table and lifts the pause; returns the channels that
    // were registered, in speaker order.
    std::vector<MeetingSpeaker> endGeneration();
    bool isCurrent(Generation generation) const;

    // Pauses or resumes every channel; returns the registered ones.
    std::vector<MeetingSpeaker> setPaused(bool paused);
    // Whether audio of the speaker goes to a channel now.
    bool accepts(MeetingSpeaker speaker) const;
    std::vector<MeetingSpeaker> registered() const;

  private:
    std::vector<MeetingSpeaker> registeredLocked() const;

    mutable std::mutex mutex_;
    Generation generation_ = 0;
    std::set<MeetingSpeaker> registered_;
    bool paused_ = false;
};

}  // namespace quendra
