#pragma once

// A meeting recorder on the real engines for one test: a private sound server carries a
// call and a microphone, flite speaks into them and PocketSphinx transcribes; the
// fixture keeps what the recorder reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/unicode_text.hpp"
#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "core/speech/audio_capture_interruption.hpp"
#include "platform/speech/pocket_sphinx_transcriber.hpp"
#include "platform/speech/pulse_audio_capture_engine.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/main_context.hpp"
#include "tests/support/pulse_audio_server.hpp"
#include "tests/support/temporary_directory.hpp"

namespace quendra::test {

class RecordingMeetingFixture : public ::testing::Test {
  protected:
    static constexpr const char* clientSentence =
        "Let us review your retirement savings plan today.";
    static constexpr const char* adviserSentence = "We should increase your pension contributions.";

    void makeRecorder() {
        recorder = MeetingRecorderCoordinator::create(
            {audio, *transcriber, indicator, tick, [] { return std::chrono::system_clock::now(); },
             [](const std::string&) {}, downloads.path()});
        recorder->onError = [this](const std::string& message) { errors.push_back(message); };
        recorder->onAudioLevelChanged = [this](MeetingSpeaker speaker, float level) {
            metered.insert(speaker);
            lastLevels[static_cast<std::size_t>(speaker)] = level;
        };
        recorder->onNotice = [this](const std::string& message, bool) {
            notices.push_back(message);
        };
        recorder->onFileExported = [this](const std::filesystem::path& file) {
            exported.push_back(file);
        };
    }

    // Long enough for the models to load and the speech to end.
    static bool runUntil(const std::function<bool()>& condition) {
        return runMainContextUntil(condition, std::chrono::seconds(60));
    }

    // flite's 16 kHz voices; its default 8 kHz voice is hard to recognise after the trip
    // through the sound server.
    void writeSentences() {
        PulseAudioServer::writeSpeech(callSpeech(), clientSentence, "rms");
        PulseAudioServer::writeSpeech(micSpeech(), adviserSentence, "slt");
    }
    std::filesystem::path callSpeech() const { return speech.path() / "client.wav"; }
    std::filesystem::path micSpeech() const { return speech.path() / "adviser.wav"; }

    // Starts an online meeting and waits until both sides are heard: null sinks deliver
    // their first audio late.
    void startOnlineMeeting() {
        recorder->startRecording("Pension review", MeetingCaptureMode::onlineMeeting);
        ASSERT_TRUE(
            runUntil([&] { return recorder->session().state().isActive() || !errors.empty(); }));
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(runUntil([&] { return metered.size() == 2; }));
    }

    // Both sentences spoken, each into its side, until each side's word is in the cues
    // `times` times.
    void speakBothSides(std::size_t times = 1) {
        const auto call = server->play(callSpeech());
        const auto voice = server->play(micSpeech(), "micfeed");
        ASSERT_TRUE(runUntil([&] { return heard(clientWord, times) && heard(adviserWord, times); }))
            << "client: " << said(MeetingSpeaker::client)
            << "\nadviser: " << said(MeetingSpeaker::adviser);
    }

    // Everything the speaker said so far, from the committed cues, in lower case: a cue
    // starts with a capital, whichever word the recogniser heard first.
    std::string said(MeetingSpeaker speaker) const {
        std::string text;
        for (const TranscriptCue& cue : recorder->session().cues())
            if (cue.speaker() == speaker) text += cue.text() + " ";
        return unicode_text::lowercased(text);
    }
    // How often a word of that side's sentence is in the cues.
    std::size_t timesSaid(const std::pair<MeetingSpeaker, const char*>& word) const {
        const std::string text = said(word.first);
        std::size_t count = 0;
        for (auto at = text.find(word.second); at != std::string::npos;
             at = text.find(word.second, at + 1))
            ++count;
        return count;
    }
    bool heard(const std::pair<MeetingSpeaker, const char*>& word, std::size_t times = 1) const {
        return timesSaid(word) >= times;
    }
    // Both sources ended: the last notice says nothing is recorded, any before it that the
    // microphone went first.
    bool captureHasStopped() const {
        if (notices.empty() || notices.back() != AudioCaptureInterruption::captureStoppedNotice)
            return false;
        return std::all_of(notices.begin(), notices.end() - 1, [](const std::string& notice) {
            return notice == AudioCaptureInterruption::microphoneStoppedNotice;
        });
    }
    float lastLevel(MeetingSpeaker speaker) const {
        return lastLevels[static_cast<std::size_t>(speaker)];
    }

    static constexpr std::pair<MeetingSpeaker, const char*> clientWord{MeetingSpeaker::client,
                                                                       "retirement"};
    static constexpr std::pair<MeetingSpeaker, const char*> adviserWord{MeetingSpeaker::adviser,
                                                                        "pension"};

    CallLog log;
    FakeRecordingIndicator indicator{log};
    FakeRepeatingTimer tick{log};
    testing::TemporaryDirectory downloads{"quendra-downloads"};
    testing::TemporaryDirectory speech{"quendra-speech"};
    std::unique_ptr<PulseAudioServer> server;
    PulseAudioCaptureEngine audio;
    std::shared_ptr<OnDeviceTranscriber> transcriber =
        makePocketSphinxTranscriber(SpeechEngineKind::streaming, {});
    std::vector<std::string> errors;
    std::vector<std::string> notices;
    std::set<MeetingSpeaker> metered;
    std::array<float, 2> lastLevels{};
    std::vector<std::filesystem::path> exported;
    std::shared_ptr<MeetingRecorderCoordinator> recorder;
};

}  // namespace quendra::test
