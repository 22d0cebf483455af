// The whole app in a network of its own (the test runs under `unshare --net`), which has
// no route out: the web application's server goes away, the reload fails and the window
// shows the offline screen; the server comes back, and once the network reports itself
// usable the app loads the page again by itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/configuration/app_config.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/demo_server_process.hpp"
#include "tests/support/main_context.hpp"
#include "tests/support/running_app.hpp"

namespace quendra {
namespace {

// How often the start page itself was asked for.
std::size_t startPageLoads(const test::DemoServerProcess& server) {
    const auto entries = server.logEntries();
    return std::count_if(entries.begin(), entries.end(), [](const nlohmann::json& entry) {
        return test::textField(entry, "path") == "/";
    });
}

TEST(OfflineRetryTest, ComingBackOnlineReloadsTheWindowShowingTheOfflineScreen) {
    ASSERT_TRUE(test::runCommandLine("ip link set lo up"));
    test::runCommandLine("ip route del default");  // offline: no route out

    const std::vector<std::string> serverArguments{
        "--port", std::to_string(AppConfig::adviserOrigin().port().value_or(80))};
    auto server = std::make_unique<test::DemoServerProcess>(serverArguments);
    ASSERT_GT(server->port(), 0) << server->firstLine();
    test::RunningApp app;
    ASSERT_TRUE(test::runMainContextUntil([&] { return app.ownsItsName(); }));
    // The page's script is asked for once the page has been shown (committed).
    ASSERT_TRUE(test::runMainContextUntil(
        [&] { return server->logEntryFor("/static/demo.js").has_value(); }));

    // With the server gone a reload from the server is refused at once: the offline screen.
    server.reset();
    ASSERT_EQ(test::gapplicationAction("hard-reload"), 0);
    // The refused load has to have happened before the server is back; there is nothing
    // outside the app to wait for, so give it a moment.
    test::runMainContextUntil([] { return false; }, std::chrono::milliseconds(1500));
    server = std::make_unique<test::DemoServerProcess>(serverArguments);
    ASSERT_GT(server->port(), 0) << server->firstLine();

    ASSERT_TRUE(test::runCommandLine("ip route add default dev lo"));
    EXPECT_TRUE(test::runMainContextUntil([&] { return startPageLoads(*server) == 1; }));
}

}  // namespace
}  // namespace quendra
