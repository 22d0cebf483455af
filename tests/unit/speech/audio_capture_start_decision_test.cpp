/*
 * Checks how the start results of the microphone and the call's audio are combined into one
 * outcome for the meeting. Each result is recorded per speaker, and an empty failure means that
 * the source started. The outcome stays absent until the sources the mode needs have reported. It
 * then holds an error when the meeting cannot start, a notice when it starts with one source
 * missing, or neither when all is well.
 */
#include "core/speech/audio_capture_start_decision.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Error = AudioCaptureError;
using Failure = std::optional<AudioCaptureError>;

const std::string noMicrophoneNotice =
    "No microphone detected — recording meeting audio only. Connect a microphone anytime to "
    "capture your voice too.";
const std::string microphoneOffNotice =
    "Microphone access is turned off — recording meeting audio only.";
const std::string inactiveMicrophoneNotice =
    "No active microphone input detected — recording meeting audio only.";
const std::string permissionText =
    "System audio capture needs permission to record the sound output so Quendra can hear the "
    "client on Zoom, Teams, or Google Meet.";

// The call has two layers of optional: an empty outer one means no result was recorded, while an
// outer one holding an empty failure means the call started. A literal std::nullopt passed here is
// therefore "not reported", not "started".
std::optional<AudioCaptureStartOutcome> decide(MeetingCaptureMode mode, Failure microphone,
                                               std::optional<Failure> call) {
    AudioCaptureStartDecision decision(mode);
    decision.recordStart(MeetingSpeaker::adviser, std::move(microphone));
    if (call) decision.recordStart(MeetingSpeaker::client, std::move(*call));
    return decision.outcome();
}

TEST(AudioCaptureStartDecisionTest, AnInPersonMeetingStartsOnlyTheMicrophoneAndNeedsIt) {
    AudioCaptureStartDecision decision(MeetingCaptureMode::inPerson);
    // The begin and end iterators come from two separate calls, so both must refer to the same
    // underlying sequence.
    EXPECT_EQ(std::vector(decision.sourcesToStart().begin(), decision.sourcesToStart().end()),
              std::vector{MeetingSpeaker::adviser});

    const Failure failures[] = {
        std::nullopt,
        Error::noMicrophoneAvailable(),
        Error::microphoneDenied(),
        Error::engineFailed("Could not connect microphone input device."),
    };
    for (const Failure& failure : failures) {
        // The microphone's failure becomes the outcome's error unchanged, and the notice stays
        // empty because no other source could carry the meeting.
        EXPECT_EQ(decide(MeetingCaptureMode::inPerson, failure, std::nullopt),
                  (AudioCaptureStartOutcome{failure, std::nullopt}))
            << (failure ? failure->errorDescription() : "started");
    }
    // The call's audio is not the microphone: a stray result for it changes nothing.
    EXPECT_EQ(decide(MeetingCaptureMode::inPerson, std::nullopt, Error::noDisplayAvailable()),
              AudioCaptureStartOutcome{});
}

TEST(AudioCaptureStartDecisionTest, AnOnlineMeetingStartsWhenEitherSourceRuns) {
    struct Row {
        Failure microphone;
        Failure call;
        AudioCaptureStartOutcome outcome;
    };
    // The same error is used on both sides to show the difference: from the call its own
    // description is shown, from the microphone it becomes the general inactive-input notice.
    const Error cannotReach = Error::engineFailed("Connection refused");
    // Columns are microphone failure, call failure, then expected error and notice. For example, a
    // denied microphone with a started call gives no error and the microphone-off notice, but if
    // the call is refused as well, the denial becomes the error and there is no notice.
    const Row rows[] = {
        {std::nullopt, std::nullopt, {}},
        // The microphone alone: the call's failure is told, with the settings button only
        // for a refusal.
        {std::nullopt,
         Error::systemAudioPermissionRequired(),
         {std::nullopt, AudioCaptureNotice{permissionText, true}}},
        {std::nullopt,
         Error::noDisplayAvailable(),
         {std::nullopt,
          AudioCaptureNotice{"Could not find a sound output to attach system audio capture.",
                             false}}},
        {std::nullopt,
         cannotReach,
         {std::nullopt, AudioCaptureNotice{cannotReach.errorDescription(), false}}},
        // The call alone: the notice says why the microphone is missing.
        {Error::noMicrophoneAvailable(),
         std::nullopt,
         {std::nullopt, AudioCaptureNotice{noMicrophoneNotice, false}}},
        {Error::microphoneDenied(),
         std::nullopt,
         {std::nullopt, AudioCaptureNotice{microphoneOffNotice, false}}},
        {cannotReach,
         std::nullopt,
         {std::nullopt, AudioCaptureNotice{inactiveMicrophoneNotice, false}}},
        // Neither: the call's failure, except that a refused microphone is told first.
        {Error::noMicrophoneAvailable(),
         Error::noDisplayAvailable(),
         {Error::noDisplayAvailable(), std::nullopt}},
        {cannotReach,
         Error::systemAudioPermissionRequired(),
         {Error::systemAudioPermissionRequired(), std::nullopt}},
        {Error::microphoneDenied(),
         Error::systemAudioPermissionRequired(),
         {Error::microphoneDenied(), std::nullopt}},
        {Error::microphoneDenied(), cannotReach, {Error::microphoneDenied(), std::nullopt}},
    };
    for (const Row& row : rows) {
        // An empty row.call is wrapped into a filled outer optional, so it is recorded as a
        // started call and the decision is complete.
        const auto outcome = decide(MeetingCaptureMode::onlineMeeting, row.microphone, row.call);
        // Stops before the dereference below if the decision is still waiting.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, row.outcome)
            << (row.microphone ? row.microphone->errorDescription() : "microphone started") << " / "
            << (row.call ? row.call->errorDescription() : "call started");
    }
}

TEST(AudioCaptureStartDecisionTest, WaitsForEverySourceAndKeepsTheFirstResultOfEach) {
    AudioCaptureStartDecision decision(MeetingCaptureMode::onlineMeeting);
    EXPECT_EQ(decision.sourcesToStart().size(), 2u);
    EXPECT_FALSE(decision.outcome());

    // The call reports first; the microphone's result is still awaited.
    decision.recordStart(MeetingSpeaker::client, Error::systemAudioPermissionRequired());
    EXPECT_FALSE(decision.outcome());
    // A second result for the call is ignored, so this success does not cancel the refusal
    // recorded before it.
    decision.recordStart(MeetingSpeaker::client, std::nullopt);

    decision.recordStart(MeetingSpeaker::adviser, std::nullopt);
    decision.recordStart(MeetingSpeaker::adviser, Error::microphoneDenied());
    // The first results count: microphone started, call refused. Had the later ones replaced them,
    // the microphone would be denied and the call running, giving the microphone-off notice
    // instead.
    EXPECT_EQ(decision.outcome(),
              (AudioCaptureStartOutcome{std::nullopt, AudioCaptureNotice{permissionText, true}}));
}

}  // namespace
}  // namespace quendra
