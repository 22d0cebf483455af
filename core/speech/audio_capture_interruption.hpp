#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/speech/audio_capture_start_decision.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// Which sources of a running meeting still record, and what the Adviser is told when one
// stops by itself mid-meeting (the sound server restarted or went away, its stream was
// ended) and when it is back. The clock and the transcript go on either way; a meeting
// that silently records nothing would lose the Adviser's words without anyone knowing.
class AudioCaptureInterruption {
  public:
    static constexpr std::string_view captureStoppedNotice =
        "Audio capture stopped — nothing is being recorded now. The transcript so far is kept.";
    static constexpr std::string_view microphoneStoppedNotice =
        "Microphone capture stopped — recording meeting audio only.";

    // A meeting now records exactly these sources; nothing has ended.
    void began(std::span<const MeetingSpeaker> recording);
    // No meeting records.
    void reset() { began({}); }

    // A recording source ended by itself: the notice to show, if any. The call's audio
    // ending while the microphone goes on only empties its meter, as at the start of a
    // meeting without call audio.
    std::optional<AudioCaptureNotice> sourceEnded(MeetingSpeaker source);
    // A source that ended records again: the notice to show. An empty message hides the
    // one shown when it ended, once nothing is missing any more.
    std::optional<AudioCaptureNotice> sourceRestored(MeetingSpeaker source);
    // An attempt to bring an ended source back failed: the notice that still holds, so the
    // Adviser hears it again.
    std::optional<AudioCaptureNotice> restoreFailed() const { return currentNotice(); }
    // The sources to start again.
    std::vector<MeetingSpeaker> endedSources() const;

  private:
    std::optional<AudioCaptureNotice> currentNotice() const;
    bool& recording(MeetingSpeaker source) { return recording_[index(source)]; }
    bool& ended(MeetingSpeaker source) { return ended_[index(source)]; }
    bool isRecording(MeetingSpeaker source) const { return recording_[index(source)]; }
    bool hasEnded(MeetingSpeaker source) const { return ended_[index(source)]; }
    static std::size_t index(MeetingSpeaker source) { return static_cast<std::size_t>(source); }

    std::array<bool, 2> recording_{};
    std::array<bool, 2> ended_{};
    bool noticeShown_ = false;
};

}  // namespace quendra
