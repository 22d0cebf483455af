// Where links go: pages of the web application load in place, foreign sites open in the
// default browser and never in the app.

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

using NavigationTest = DesktopE2eTest;

TEST_F(NavigationTest, InternalLinkLoadsInTheSameWindow) {
    launchApp();
    const unsigned long window = waitForWindow(startPageTitle);
    clickElement(startPageTitle, "internal-link");

    EXPECT_EQ(waitForWindow("Second page"), window);
    EXPECT_FALSE(x_.windowTitled(startPageTitle).has_value());
    const auto requests = requestsTo(appHost);
    const auto second = std::find_if(requests.begin(), requests.end(), [](const auto& entry) {
        return textField(entry, "path") == "/pages/second.html";
    });
    ASSERT_NE(second, requests.end());
    EXPECT_EQ((*second)["headers"].value("Referer", ""), demoUrl(appHost, "/"));
    EXPECT_TRUE(home_.externalOpens().empty());
}

TEST_F(NavigationTest, ForeignLinkOpensInTheDefaultBrowserOnly) {
    launchApp();
    clickElement(startPageTitle, "foreign-link");

    const std::string foreignStart = demoUrl(foreignHost, "/");
    ASSERT_TRUE(eventually("the foreign address handed to the default browser", [&] {
        const auto opened = home_.externalOpens();
        return std::find(opened.begin(), opened.end(), foreignStart) != opened.end();
    }));
    // A later page of our own loads only after the click was dealt with, so by then a
    // foreign page loaded in the app would be in the log.
    clickElement(startPageTitle, "internal-link");
    waitForWindow("Second page");
    EXPECT_TRUE(requestsTo(foreignHost).empty());
    EXPECT_EQ(home_.externalOpens(), std::vector<std::string>{foreignStart});
}

}  // namespace
}  // namespace quendra::test
