#include "platform/base/glib_repeating_timer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quendra {
namespace {

using namespace std::chrono_literals;

// Runs the main context until `counter` reaches `count`. With a reference timer of the
// same interval, a timer that has not fired while the reference fired several times has
// stopped for good; no test depends on how long anything takes.
void runUntilTicks(const int& counter, int count) {
    const auto context = Glib::MainContext::get_default();
    while (counter < count) context->iteration(true);
}

TEST(GlibRepeatingTimerTest, TicksRepeatedlyUntilStopped) {
    GlibRepeatingTimer timer;
    int ticks = 0;
    timer.start(5ms, [&] { ++ticks; });
    runUntilTicks(ticks, 3);

    timer.stop();
    const int stoppedAt = ticks;
    GlibRepeatingTimer reference;
    int referenceTicks = 0;
    reference.start(5ms, [&] { ++referenceTicks; });
    runUntilTicks(referenceTicks, 4);
    EXPECT_EQ(ticks, stoppedAt);
    timer.stop();  // a second stop is harmless
}

TEST(GlibRepeatingTimerTest, StartingAgainReplacesTheSchedule) {
    GlibRepeatingTimer timer;
    int first = 0;
    int second = 0;
    timer.start(5ms, [&] { ++first; });
    timer.start(5ms, [&] { ++second; });
    runUntilTicks(second, 4);
    EXPECT_EQ(first, 0);
}

TEST(GlibRepeatingTimerTest, ATickMayStopOrDestroyItsOwnTimer) {
    auto timer = std::make_unique<GlibRepeatingTimer>();
    int ticks = 0;
    timer->start(5ms, [&] {
        ++ticks;
        timer.reset();
    });
    GlibRepeatingTimer reference;
    int referenceTicks = 0;
    runUntilTicks(ticks, 1);
    reference.start(5ms, [&] { ++referenceTicks; });
    runUntilTicks(referenceTicks, 4);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

}  // namespace
}  // namespace quendra
