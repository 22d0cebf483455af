/*
 * Keeps two flags per source, recording and ended, and derives the notice from them. `began` sets
 * the starting point; after it a source moves from recording to ended and back, so both flags are
 * never set together.
 */
#include "core/speech/audio_capture_interruption.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace quendra {

void AudioCaptureInterruption::began(std::span<const MeetingSpeaker> recording) {
    recording_ = {};
    ended_ = {};
    noticeShown_ = false;
    for (MeetingSpeaker source : recording) this->recording(source) = true;
}

std::optional<AudioCaptureNotice> AudioCaptureInterruption::sourceEnded(MeetingSpeaker source) {
    // A repeated report of the same end stops here, so its notice is not given twice.
    if (!isRecording(source)) return std::nullopt;
    recording(source) = false;
    ended(source) = true;
    std::optional<AudioCaptureNotice> notice = currentNotice();
    if (notice) noticeShown_ = true;
    return notice;
}

std::optional<AudioCaptureNotice> AudioCaptureInterruption::sourceRestored(MeetingSpeaker source) {
    if (!hasEnded(source)) return std::nullopt;
    ended(source) = false;
    recording(source) = true;
    // With both sources ended, restoring the client still leaves the microphone missing, so the
    // microphone text replaces the one about all capture.
    if (std::optional<AudioCaptureNotice> notice = currentNotice()) return notice;
    // Reads and clears the flag in one step, so the hiding notice goes out once, and only after a
    // visible one.
    if (!std::exchange(noticeShown_, false)) return std::nullopt;
    return AudioCaptureNotice{};
}

std::vector<MeetingSpeaker> AudioCaptureInterruption::endedSources() const {
    std::vector<MeetingSpeaker> sources;
    for (MeetingSpeaker source : meeting_speaker::allCases) {
        if (hasEnded(source)) sources.push_back(source);
    }
    return sources;
}

std::optional<AudioCaptureNotice> AudioCaptureInterruption::currentNotice() const {
    const bool anyEnded = std::ranges::any_of(ended_, [](bool e) { return e; });
    if (!anyEnded) return std::nullopt;
    // Must come before the microphone test: when both have ended, that test would also match and
    // claim that meeting audio is still recorded.
    if (std::ranges::none_of(recording_, [](bool r) { return r; }))
        return AudioCaptureNotice{std::string(captureStoppedNotice), false};
    if (hasEnded(MeetingSpeaker::adviser))
        return AudioCaptureNotice{std::string(microphoneStoppedNotice), false};
    return std::nullopt;
}

}  // namespace quendra
