// Records a meeting through the real coordinator with stand-in engines, journalling it to
// the file named on the command line, and says on stdout after each journal sync how many
// utterances it has committed, each followed by the next speaker's words still being heard.
// It never stops on its own: the test kills it.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "tests/support/fake_recorder_engines.hpp"

int main(int argc, char** argv) {
    using namespace quendra;
    if (argc != 2) {
        std::cerr << "usage: journalling_meeting_helper <journal file>\n";
        return 2;
    }
    CallLog log;
    FakeAudioCapture capture{log};
    FakeSpeechEngine* engine = nullptr;
    const auto makeEngine = [&]() -> std::unique_ptr<SpeechEngine> {
        auto made = std::make_unique<FakeSpeechEngine>(log);
        engine = made.get();
        return made;
    };
    auto transcriber =
        OnDeviceTranscriber::create(SpeechEngineKind::streaming, makeEngine, makeEngine);
    FakeRecordingIndicator indicator{log};
    FakeRepeatingTimer timer{log};
    auto coordinator = MeetingRecorderCoordinator::create(
        {capture, *transcriber, indicator, timer, [] { return std::chrono::system_clock::now(); },
         [](const std::string&) {}, std::filesystem::temp_directory_path(),
         AtomicTextFileWriter::write, argv[1]});
    coordinator->startRecording("Crash review", MeetingCaptureMode::onlineMeeting);
    engine->completePrepare(std::string("stand-in"));
    capture.completeStart();
    const auto speakerOf = [](int n) { return n % 2 ? MeetingSpeaker::adviser : MeetingSpeaker::client; };
    for (int n = 1;; ++n) {
        coordinator->session().setAdviserNotes("Notes up to " + std::to_string(n));
        engine->onFinalSegment(speakerOf(n), "utterance " + std::to_string(n), n, n + 0.5);
        // The next speaker is in the middle of a long sentence when the clock ticks.
        engine->onPartialText(speakerOf(n + 1), "utterance " + std::to_string(n + 1) +
                                                    " still being heard");
        timer.fire();
        std::cout << n << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
