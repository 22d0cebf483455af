/*
 * Compares the sentences that capture and transcriber errors show with the full text expected.
 * Words that depend on the desktop are taken from DesktopWords, so the test fixes the sentence
 * around them and not the words themselves.
 */
#include <gtest/gtest.h>

#include "core/configuration/desktop_words.hpp"
#include "core/speech/audio_capture_error.hpp"
#include "core/speech/transcriber_error.hpp"

namespace quendra {
namespace {

// What the Adviser is told names what the desktop has: its sound settings, this computer,
// the speech model's package.
TEST(SpeechErrorTextsTest, TextsNameWhatTheDesktopHas) {
    // Made a std::string so that + can join it to the literals below.
    const std::string computer(DesktopWords::computer);
    // Each pair holds the text produced, then the text expected. A reason given to engineFailed or
    // failed must appear unchanged after the colon.
    const std::pair<std::string, std::string> cases[] = {
        {AudioCaptureError::engineFailed("Connection refused").errorDescription(),
         "Could not start audio capture: Connection refused"},
        {AudioCaptureError::microphoneDenied().errorDescription(),
         "Microphone access is turned off for Quendra. Enable it in " +
             std::string(DesktopWords::soundSettings) + "."},
        {AudioCaptureError::noMicrophoneAvailable().errorDescription(),
         "No microphone was detected on this " + computer +
             ". Connect a microphone (or switch to Online mode to capture call audio) and try "
             "again."},
        {AudioCaptureError::systemAudioPermissionRequired().errorDescription(),
         "System audio capture needs permission to record the sound output so Quendra can hear "
         "the client on Zoom, Teams, or Google Meet."},
        {AudioCaptureError::noDisplayAvailable().errorDescription(),
         "Could not find a sound output to attach system audio capture."},
        {TranscriberError::failed("no model").errorDescription(),
         "Could not start on-device transcription: no model"},
        {TranscriberError::onDeviceUnavailable().errorDescription(),
         "On-device English speech recognition is not installed on this " + computer +
             " yet. Install the " + std::string(DesktopWords::speechModelPackage) +
             " package to get the offline speech model."},
    };
    // Whole strings are compared, so a lost space where two literals join or a missing full stop
    // fails too.
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace quendra
