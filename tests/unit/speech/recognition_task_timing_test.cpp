/*
 * Runs simulated audio time against the rules that end a recognition task. Text arms a silence
 * deadline 2.6 s after the latest words, and a rotation deadline stands 50 s after the task began;
 * whichever comes first ends it. The boundaries helper plays the worker: it notes text, asks
 * dueEnd, and begins the next task at the time restartAt gives.
 */
#include "core/speech/recognition_task_timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quendra {
namespace {

using Reason = RecognitionTaskTiming::EndReason;

// Drives the timing the way a recognition worker does: one check per 100 ms of audio,
// returning each task boundary (time, reason) until `until`.
std::vector<std::pair<double, Reason>> boundaries(double until,
                                                  const std::function<bool(double)>& textChanges) {
    std::vector<std::pair<double, Reason>> ended;
    RecognitionTaskTiming timing;
    timing.begin(0);
    // The time is multiplied out from the tick, not summed, so rounding errors do not build up.
    // The 1e-9 lets the last tick run when it lands just above until.
    for (int tick = 1; tick * 0.1 <= until + 1e-9; ++tick) {
        const double at = tick * 0.1;
        // Text is noted before the check, so words arriving on a tick move the silence deadline
        // before it is tested.
        if (textChanges(at)) timing.noteText(at);
        if (auto reason = timing.dueEnd(at)) {
            ended.emplace_back(at, *reason);
            timing.begin(RecognitionTaskTiming::restartAt(*reason, at));
        }
    }
    return ended;
}

TEST(RecognitionTaskTimingTest, EightySecondsOfTalkRotateAtFiftySecondsAndEndAfterTheSilence) {
    // New words every second for 80 s, then nothing.
    const auto ended = boundaries(
        100, [](double at) { return at < 80.05 && std::abs(at - std::round(at)) < 1e-6; });
    // The task begun at 82.6 has no text, so only rotation could end it, at 132.6, beyond the 100
    // s played.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_NEAR(ended[0].first, 50.0, 1e-6);
    EXPECT_EQ(ended[0].second, Reason::rotation);
    EXPECT_NEAR(ended[1].first, 80.0 + 2.6, 1e-6);
    EXPECT_EQ(ended[1].second, Reason::silence);
}

TEST(RecognitionTaskTimingTest, AShortPhraseEndsItsTask2Point6SecondsAfterItsLastText) {
    const auto ended = boundaries(
        20, [](double at) { return std::abs(at - 1.0) < 1e-6 || std::abs(at - 1.8) < 1e-6; });
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(ended[0].first, 4.4, 1e-6);
    EXPECT_EQ(ended[0].second, Reason::silence);
}

TEST(RecognitionTaskTimingTest, SilenceWithoutAnyTextOnlyRotates) {
    const auto ended = boundaries(120, [](double) { return false; });
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_NEAR(ended[0].first, 50.0, 1e-6);
    EXPECT_NEAR(ended[1].first, 100.0, 1e-6);
}

TEST(RecognitionTaskTimingTest, TheNextTaskWaitsOnlyAfterAFailure) {
    EXPECT_DOUBLE_EQ(RecognitionTaskTiming::restartAt(Reason::error, 10.0), 10.35);
    for (Reason reason : {Reason::final, Reason::silence, Reason::rotation})
        EXPECT_DOUBLE_EQ(RecognitionTaskTiming::restartAt(reason, 10.0), 10.0);
}

TEST(RecognitionTaskTimingTest, TheNextDeadlineIsTheEarlierOfSilenceAndRotation) {
    RecognitionTaskTiming timing;
    timing.begin(100.0);
    EXPECT_DOUBLE_EQ(timing.nextDeadline(), 150.0);
    timing.noteText(110.0);
    EXPECT_DOUBLE_EQ(timing.nextDeadline(), 112.6);
    EXPECT_EQ(timing.dueEnd(112.5), std::nullopt);
    EXPECT_EQ(timing.dueEnd(112.6), Reason::silence);
    // Silence would now be due at 151.6, so the rotation at 150 comes first. New text never moves
    // the rotation.
    timing.noteText(149.0);
    EXPECT_DOUBLE_EQ(timing.nextDeadline(), 150.0);
    EXPECT_EQ(timing.dueEnd(150.0), Reason::rotation);
}

}  // namespace
}  // namespace quendra
