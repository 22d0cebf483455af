/*
 * Collects one start result per source and, once every source the mode needs has reported, reduces
 * them to an error, a notice or neither. `recordStart` fills the slots in whatever order results
 * arrive, and `outcome` only reads them, so it can be asked after each report. In person the
 * microphone's failure is the error itself; online a single failure becomes a notice, and only two
 * failures become an error.
 */
#include "core/speech/audio_capture_start_decision.hpp"

#include <algorithm>

namespace quendra {
namespace {

// These arrays have static storage because `sourcesToStart` returns spans over them, which must
// stay valid after the call.
constexpr std::array microphoneOnly{MeetingSpeaker::adviser};
constexpr std::array microphoneAndCall{MeetingSpeaker::adviser, MeetingSpeaker::client};

// What the Adviser reads when an online meeting goes on with the call's audio alone.
AudioCaptureNotice callOnlyNotice(const AudioCaptureError& microphoneFailure) {
    switch (microphoneFailure.kind()) {
        case AudioCaptureError::Kind::noMicrophoneAvailable:
            return {
                "No microphone detected — recording meeting audio only. Connect a microphone "
                "anytime to capture your voice too.",
                false};
        case AudioCaptureError::Kind::microphoneDenied:
            return {"Microphone access is turned off — recording meeting audio only.", false};
        // Engine failures land here too; their own message is not carried into the notice.
        default:
            return {"No active microphone input detected — recording meeting audio only.", false};
    }
}

}  // namespace

AudioCaptureStartDecision::AudioCaptureStartDecision(MeetingCaptureMode mode) : mode_(mode) {}

std::span<const MeetingSpeaker> AudioCaptureStartDecision::sourcesToStart() const {
    if (mode_ == MeetingCaptureMode::inPerson) return microphoneOnly;
    return microphoneAndCall;
}

void AudioCaptureStartDecision::recordStart(MeetingSpeaker source,
                                            std::optional<AudioCaptureError> failure) {
    const auto sources = sourcesToStart();
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) return;
    SourceResult& result = results_[static_cast<std::size_t>(source)];
    // A source that first reported success stays counted as running even if a failure is reported
    // later.
    if (result.reported) return;
    result = {true, std::move(failure)};
}

std::optional<AudioCaptureStartOutcome> AudioCaptureStartDecision::outcome() const {
    const auto sources = sourcesToStart();
    if (!std::all_of(sources.begin(), sources.end(),
                     [&](MeetingSpeaker source) { return resultOf(source).reported; })) {
        return std::nullopt;
    }
    if (mode_ == MeetingCaptureMode::inPerson) {
        // The failure is passed on as it is: an empty one becomes an empty error, meaning that the
        // meeting records.
        return AudioCaptureStartOutcome{resultOf(MeetingSpeaker::adviser).failure, std::nullopt};
    }
    return onlineOutcome();
}

AudioCaptureStartOutcome AudioCaptureStartDecision::onlineOutcome() const {
    const auto& microphone = resultOf(MeetingSpeaker::adviser).failure;
    const auto& call = resultOf(MeetingSpeaker::client).failure;
    if (!microphone && !call) return {};
    if (!microphone) {
        // Only the permission kind asks for the settings button; a missing sound output gives its
        // text with the flag false.
        const bool permission =
            call->kind() == AudioCaptureError::Kind::systemAudioPermissionRequired;
        return {std::nullopt, AudioCaptureNotice{call->errorDescription(), permission}};
    }
    if (!call) return {std::nullopt, callOnlyNotice(*microphone)};
    // Neither runs. A refused microphone is what the Adviser can fix first.
    if (microphone->kind() == AudioCaptureError::Kind::microphoneDenied) return {microphone, {}};
    // The microphone's failure is dropped here: no microphone together with no sound output
    // reports only the missing output.
    return {call, std::nullopt};
}

}  // namespace quendra
