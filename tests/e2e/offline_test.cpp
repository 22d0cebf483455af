// The offline screen: a page that cannot be reached shows it, and Try Again loads the page
// once the web application answers again.

#include <csignal>

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

constexpr const char* offlineTitle = "native:You're offline";
constexpr const char* tryAgain = "native:Try Again";

class OfflineTest : public DesktopE2eTest {
  protected:
    bool showsNative(const std::string& windowTitle, const std::string& id) {
        return findElement(windowTitle, id).has_value();
    }
};

TEST_F(OfflineTest, UnreachableApplicationShowsTheOfflineScreenAndTryAgainLoadsIt) {
    launchApp();
    EXPECT_FALSE(showsNative(startPageTitle, offlineTitle));
    const int port = demo_.port();
    demo_.stop(SIGTERM);

    clickElement(startPageTitle, "internal-link");
    ASSERT_TRUE(eventually("the offline screen",
                           [&] { return showsNative(startPageTitle, offlineTitle); }));

    DemoServerProcess back({"--port", std::to_string(port)});
    ASSERT_EQ(back.port(), port) << back.firstLine();
    clickElement(startPageTitle, tryAgain);
    EXPECT_TRUE(
        eventually("a page of the application again", [&] { return !back.logEntries().empty(); }));
    EXPECT_TRUE(eventually("the offline screen to go",
                           [&] { return !showsNative(startPageTitle, offlineTitle); }));
}

}  // namespace
}  // namespace quendra::test
