/*
 * Turns failures reported by the audio server, each a kind and a message, into the capture error
 * meant for one speaker. The adviser stands for the microphone and the client for system audio, so
 * every failure is asked about twice. The first test maps each kind for both sources, and the
 * second shows refusal wording overriding the kind.
 */
#include "core/speech/audio_server_failure.hpp"

#include <string>

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Kind = AudioServerFailure::Kind;

TEST(AudioServerFailureTest, EachSourceHasItsOwnCaseForEveryKindOfFailure) {
    struct Row {
        AudioServerFailure failure;
        AudioCaptureError microphone;
        AudioCaptureError call;
    };
    // With Kind::other a message is passed on unchanged for both sources, while an empty one is
    // replaced by a sentence that names the source.
    const Row rows[] = {
        {{Kind::accessDenied, "Access denied"},
         AudioCaptureError::microphoneDenied(),
         AudioCaptureError::systemAudioPermissionRequired()},
        {{Kind::accessDenied, ""},
         AudioCaptureError::microphoneDenied(),
         AudioCaptureError::systemAudioPermissionRequired()},
        {{Kind::noSuchDevice, "No such entity"},
         AudioCaptureError::noMicrophoneAvailable(),
         AudioCaptureError::noDisplayAvailable()},
        {{Kind::other, "Connection refused"},
         AudioCaptureError::engineFailed("Connection refused"),
         AudioCaptureError::engineFailed("Connection refused")},
        {{Kind::other, ""},
         AudioCaptureError::engineFailed("Microphone could not be started."),
         AudioCaptureError::engineFailed("System audio could not be started.")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.failure.captureError(MeetingSpeaker::adviser), row.microphone)
            << row.failure.message;
        EXPECT_EQ(row.failure.captureError(MeetingSpeaker::client), row.call)
            << row.failure.message;
    }
}

TEST(AudioServerFailureTest, AMessageThatTellsOfARefusalIsARefusalWhateverItsCode) {
    // The wording is found inside longer sentences and in either case, as "PERMISSION to record
    // was not given" shows.
    const std::string refusals[] = {
        "Permission denied",
        "PERMISSION to record was not given",
        "The user declined the request",
        "Access Denied by the portal",
    };
    for (const std::string& message : refusals) {
        // Kind::accessDenied is left out because the table above already shows it giving these
        // errors even with an empty message.
        for (const Kind kind : {Kind::other, Kind::noSuchDevice}) {
            const AudioServerFailure failure{kind, message};
            EXPECT_EQ(failure.captureError(MeetingSpeaker::adviser),
                      AudioCaptureError::microphoneDenied())
                << message;
            EXPECT_EQ(failure.captureError(MeetingSpeaker::client),
                      AudioCaptureError::systemAudioPermissionRequired())
                << message;
        }
    }
}

}  // namespace
}  // namespace quendra
