// The desktop's network monitor, read through the app's reachability source, in a
// network namespace of the test's own (the test runs under `unshare -rn`) where the test
// adds and removes the default route.

#include "platform/application/gio_reachability_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application/network_monitor.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/main_context.hpp"

namespace quendra {
namespace {

bool runIp(const std::string& arguments) {
    return test::runCommandLine("ip " + arguments);
}

TEST(GioReachabilitySourceTest, MonitorFollowsTheDefaultRouteOfThisNetwork) {
    ASSERT_TRUE(runIp("link set lo up"));
    runIp("route del default");

    NetworkMonitor monitor(std::make_unique<GioReachabilitySource>());
    std::vector<bool> changes;
    monitor.onStatusChange = [&](bool online) { changes.push_back(online); };
    monitor.start();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, std::vector<bool>{false});

    ASSERT_TRUE(runIp("route add default dev lo"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return changes.size() == 2; }));
    EXPECT_TRUE(changes.back());
    EXPECT_TRUE(monitor.isOnline());

    ASSERT_TRUE(runIp("route del default dev lo"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return changes.size() == 3; }));
    EXPECT_FALSE(changes.back());
    test::drainMainContext();
    EXPECT_EQ(changes.size(), 3u);  // one report per transition
}

}  // namespace
}  // namespace quendra
