/*
 * Runs a real SpeechChannelWorker with callbacks that do nothing and checks what shows from
 * outside. One test feeds audio faster than the worker takes it and counts the dropped samples,
 * with the load result coming back through a promise. The other looks for the worker's thread name
 * in /proc.
 */
#include "platform/speech/speech_channel_worker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace quendra {
namespace {

SpeechChannelWorker::Events ignoringEvents() {
    return {[](SpeechChannelToken) { return true; }, [](SpeechChannelToken) {},
            [](SpeechChannelToken, const std::string&) {},
            [](SpeechChannelToken, const std::string&) {},
            [](SpeechChannelToken, SpeechChannelWorker::Failure, const std::string&) {}};
}

TEST(SpeechChannelWorkerTest, AudioBeyondTheQueuesTwentySecondsIsDroppedNotHoarded) {
    SpeechChannelWorker worker(SpeechChannelWorker::Segmentation::endOfSpeech, ignoringEvents(),
                               "speech-test");
    const auto model = PocketSphinxModel::find(PocketSphinxModel::defaultRoot(), "en-US").value();
    std::promise<std::optional<std::string>> loaded;
    // Loading takes the worker most of a second; the audio of 25 s queues up meanwhile.
    worker.load(model, [&](std::optional<std::string> error) { loaded.set_value(error); });
    // 1250 blocks of 320 samples make 400000, which is 25 s at 16000 a second; 20 s of them
    // (320000) fit, so 80000 are dropped.
    for (int block = 0; block < 25 * 50; ++block) worker.push(std::vector<float>(320, 0.0f));
    EXPECT_EQ(worker.droppedSamples(), 5u * 16000u);
    // Waiting here also keeps the promise alive until the callback, which holds it by reference,
    // has run.
    EXPECT_EQ(loaded.get_future().get(), std::nullopt);
}

// Linux keeps at most 15 characters of a thread's name, so a longer one would not match;
// speech-Client has 13.
bool threadNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

// The system's tools (top, /proc) show each speaker's decoding under its own name.
TEST(SpeechChannelWorkerTest, ItsThreadCarriesTheGivenName) {
    SpeechChannelWorker worker(SpeechChannelWorker::Segmentation::endOfSpeech, ignoringEvents(),
                               "speech-Client");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!threadNamed("speech-Client") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(threadNamed("speech-Client"));
}

}  // namespace
}  // namespace quendra
