// Launch: the primary window comes up on the web application's start page.

#include "tests/e2e/desktop_e2e_test.hpp"

#include <algorithm>

namespace quendra::test {
namespace {

using AppLaunchTest = DesktopE2eTest;

TEST_F(AppLaunchTest, OpensThePrimaryWindowOnTheStartPage) {
    launchApp();
    const unsigned long window = waitForWindow(startPageTitle);
    ASSERT_NE(window, 0u);

    // The start-up update check goes to the same demo host, so it may come first.
    const auto requests = requestsTo(appHost);
    const auto page = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
        return textField(request, "path") == "/";
    });
    ASSERT_NE(page, requests.end());
    const auto& first = *page;
    EXPECT_EQ(textField(first, "method"), "GET");
    // The page is asked for as the desktop client, whose user agent the web application knows.
    const std::string userAgent = first["headers"].value("User-Agent", "");
    EXPECT_NE(userAgent.find("Version/18.2 Safari/605.1.15"), std::string::npos) << userAgent;
    EXPECT_TRUE(received(appHost, "/static/demo.css"));

    const auto geometry = x_.geometry(window);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_GE(geometry->width, 980);
    EXPECT_GE(geometry->height, 640);
    // A finished load may be painted a moment later.
    std::optional<ScreenStats> shot;
    eventually("the start page on screen", [&] {
        shot = x_.capture(window, "start-page");
        return shot && !shot->blank();
    });
    ASSERT_TRUE(shot.has_value());
    EXPECT_FALSE(shot->blank()) << shot->uniqueColours << " colours, deviation "
                                << shot->standardDeviation;
}

// A second launch brings the window back, even when it was minimised: under a window
// manager, a minimised window stays mapped for the toolkit but is off the screen.
TEST_F(AppLaunchTest, ASecondLaunchBringsAMinimisedWindowBack) {
    launchApp();
    const unsigned long window = waitForWindow(startPageTitle);
    ASSERT_NE(window, 0u);
    const auto onScreen = [&] {
        const auto titles = x_.visibleWindowTitles();
        return std::find(titles.begin(), titles.end(), startPageTitle) != titles.end();
    };
    ASSERT_TRUE(x_.run({"xdotool", "windowminimize", std::to_string(window)}));
    ASSERT_TRUE(eventually("the window to leave the screen", [&] { return !onScreen(); }))
        << "no window manager minimised the window";

    launchAgain();
    EXPECT_TRUE(eventually("the window back on screen", onScreen));
}

}  // namespace
}  // namespace quendra::test
