/*
 * Checks how NetworkMonitor turns raw path reports into status changes. The fake source hands the
 * callback it gets from start() to the test, which then plays the platform by calling it; the
 * monitor's reaction is collected in `changes`.
 */
#include "core/application/network_monitor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quendra {
namespace {

class FakeReachabilitySource : public ReachabilitySource {
  public:
    explicit FakeReachabilitySource(std::function<void(bool)>& report) : report_(report) {}
    void start(std::function<void(bool)> onPathReport) override {
        ++starts;
        report_ = std::move(onPathReport);
    }
    int starts = 0;

  private:
    // Refers to MonitorUnderTest::report, so storing the callback here makes it callable from the
    // test.
    std::function<void(bool)>& report_;
};

struct MonitorUnderTest {
    MonitorUnderTest()
        : source(new FakeReachabilitySource(report)),
          monitor(std::unique_ptr<ReachabilitySource>(source)) {
        monitor.onStatusChange = [this](bool online) { changes.push_back(online); };
        monitor.start();
    }
    std::function<void(bool)> report;
    // Not owned: the monitor's unique_ptr deletes it. It must stay declared before `monitor`,
    // whose initialiser reads it.
    FakeReachabilitySource* source;
    NetworkMonitor monitor;
    std::vector<bool> changes;
};

// The monitor starts out online, so a first report of true changes nothing, while {false, true}
// gives two changes.
TEST(NetworkMonitorTest, ReportsOnlyRealTransitions) {
    const struct {
        std::vector<bool> reports;
        std::vector<bool> changes;
    } cases[] = {
        {{true}, {}},
        {{false}, {false}},
        {{false, false, false}, {false}},
        {{false, true}, {false, true}},
        {{true, true, false, false, true, true, true}, {false, true}},
    };
    for (const auto& c : cases) {
        MonitorUnderTest t;
        for (bool report : c.reports) t.report(report);
        EXPECT_EQ(t.changes, c.changes);
        EXPECT_EQ(t.monitor.isOnline(), c.reports.back());
    }
}

TEST(NetworkMonitorTest, StartsTheSourceOnceAndAssumesOnlineUntilTold) {
    MonitorUnderTest t;
    EXPECT_TRUE(t.monitor.isOnline());
    t.monitor.start();
    EXPECT_EQ(t.source->starts, 1);
}

}  // namespace
}  // namespace quendra
