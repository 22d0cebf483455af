// New windows a page asks for: tabs or 1280 x 840 windows by the Adviser's setting, pop-ups
// of the size a script asks for, identity-provider pop-ups that close themselves, and
// addresses for other programs that open no window at all.

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

constexpr const char* openLinksInTabsKey = "qd.settings.openLinksInTabs";

class NewWindowTest : public DesktopE2eTest {
  protected:
    // The page text "Viewport W × H" of the demo's second page.
    std::string viewportOf(const std::string& windowTitle) {
        return elementText(windowTitle, "window-size");
    }
};

TEST_F(NewWindowTest, BlankTargetLinkOpensATabOfTheSameWindowWhenTabsArePreferred) {
    setPreference(openLinksInTabsKey, true);
    launchApp();
    const unsigned long window = waitForWindow(startPageTitle);
    clickElement(startPageTitle, "blank-link");

    // The new tab is selected, so the window now bears its title.
    EXPECT_EQ(waitForWindow("Second page"), window);
    EXPECT_EQ(x_.visibleWindowTitles(), std::vector<std::string>{"Second page"});
    EXPECT_TRUE(received(appHost, "/pages/second.html"));
}

TEST_F(NewWindowTest, BlankTargetLinkOpensA1280By840WindowWhenTabsAreOff) {
    setPreference(openLinksInTabsKey, false);
    launchApp();
    const unsigned long window = waitForWindow(startPageTitle);
    clickElement(startPageTitle, "blank-link");

    const unsigned long popup = waitForWindow("Second page");
    EXPECT_NE(popup, window);
    EXPECT_TRUE(x_.windowTitled(startPageTitle).has_value());
    EXPECT_EQ(viewportOf("Second page"), "Viewport 1280 × 840");
}

TEST_F(NewWindowTest, ScriptOpenedWindowGetsTheSizeItAskedFor) {
    launchApp();
    clickElement(startPageTitle, "open-sized-window-button");

    const unsigned long popup = waitForWindow("Second page");
    EXPECT_NE(popup, waitForWindow(startPageTitle));
    EXPECT_EQ(viewportOf("Second page"), "Viewport 900 × 700");
}

TEST_F(NewWindowTest, IdentityProviderPopupSignsInAndClosesItself) {
    launchApp();
    clickElement(startPageTitle, "idp-popup-button");

    const unsigned long popup = waitForWindow("Demo identity provider");
    EXPECT_NE(popup, waitForWindow(startPageTitle));
    // The provider's page closes its own window once it has reported back.
    EXPECT_TRUE(eventually("the sign-in pop-up to close itself",
                           [&] { return !x_.windowTitled("Demo identity provider").has_value(); }));
    EXPECT_EQ(elementText(startPageTitle, "idp-result"),
              "Signed in through the identity provider as Sam Lind");
    EXPECT_EQ(x_.visibleWindowTitles(), std::vector<std::string>{startPageTitle});
    const auto asked = requestsTo(idpHost);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(textField(asked.front(), "query"), "autoclose=2000");
}

TEST_F(NewWindowTest, MailtoLinkInANewWindowOnlyStartsTheMailProgram) {
    launchApp();
    clickElement(startPageTitle, "mailto-blank-link");

    ASSERT_TRUE(eventually("the address handed to the mail program", [&] {
        return home_.externalOpens() == std::vector<std::string>{"mailto:adviser@example.com"};
    }));
    // Anything the click opened would be on screen by the time a later click has loaded.
    clickElement(startPageTitle, "internal-link");
    waitForWindow("Second page");
    EXPECT_EQ(x_.visibleWindowTitles(), std::vector<std::string>{"Second page"});
    EXPECT_EQ(home_.externalOpens(), std::vector<std::string>{"mailto:adviser@example.com"});
}

}  // namespace
}  // namespace quendra::test
