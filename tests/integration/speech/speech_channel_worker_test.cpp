#include "platform/speech/speech_channel_worker.hpp"

#include <gtest/gtest.h>

#include <future>

namespace quendra {
namespace {

SpeechChannelWorker::Events ignoringEvents() {
    return {[](SpeechChannelToken) { return true; }, [](SpeechChannelToken) {},
            [](SpeechChannelToken, const std::string&) {},
            [](SpeechChannelToken, const std::string&) {},
            [](SpeechChannelToken, SpeechChannelWorker::Failure, const std::string&) {}};
}

TEST(SpeechChannelWorkerTest, AudioBeyondTheQueuesTwentySecondsIsDroppedNotHoarded) {
    SpeechChannelWorker worker(SpeechChannelWorker::Segmentation::endOfSpeech, ignoringEvents());
    const auto model = PocketSphinxModel::find(PocketSphinxModel::defaultRoot(), "en-US").value();
    std::promise<std::optional<std::string>> loaded;
    // Loading takes the worker most of a second; the audio of 25 s queues up meanwhile.
    worker.load(model, [&](std::optional<std::string> error) { loaded.set_value(error); });
    for (int block = 0; block < 25 * 50; ++block) worker.push(std::vector<float>(320, 0.0f));
    EXPECT_EQ(worker.droppedSamples(), 5u * 16000u);
    EXPECT_EQ(loaded.get_future().get(), std::nullopt);
}

}  // namespace
}  // namespace quendra
