/*
 * Sends X input to the app for the desktop tests, from single clicks and key presses up to a whole
 * sign-in, with the larger helpers built from the smaller ones. Windows and elements are looked up
 * by title shortly before the input goes out. A fatal assertion leaves only the helper it stands
 * in, so the caller carries on unless it checks for the failure.
 */
#include "tests/e2e/desktop_e2e_test.hpp"

#include <utility>

#include "core/configuration/desktop_words.hpp"

namespace quendra::test {

void DesktopE2eTest::launchAgain() {
    // Should the wait below give up, the destructor still stops this process at the end of the
    // scope.
    ChildProcess second(std::vector<std::string>{appProgram_.string()}, appEnvironment({}),
                        home_.path() / "second-launch.stderr");
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(eventually("the second launch to hand over and end",
                           [&] { return !second.running(); }));
}

void DesktopE2eTest::clickElement(const std::string& windowTitle, const std::string& elementId) {
    const auto element = locate(windowTitle, elementId);
    ASSERT_TRUE(element.has_value());
    x_.click(element->window, element->x, element->y);
}

void DesktopE2eTest::clickNative(const std::string& windowTitle, const std::string& text) {
    std::optional<LocatedElement> before;
    std::optional<LocatedElement> now;
    // Each poll moves the last position into `before` and compares it with a fresh one, so it
    // takes at least two: with x at 300, 340, 340 the click follows the third. A widget that
    // vanishes in between starts the comparison over.
    ASSERT_TRUE(eventually("\"" + text + "\" to stand still", [&] {
        before = std::exchange(now, findElement(windowTitle, "native:" + text));
        return before && now && before->x == now->x && before->y == now->y;
    }));
    x_.click(now->window, now->x, now->y);
}

void DesktopE2eTest::typeText(const std::string& windowTitle, const std::string& text) {
    const unsigned long window = waitForWindow(windowTitle);
    ASSERT_TRUE(x_.run({"xdotool", "windowfocus", std::to_string(window), "type", text}))
        << "xdotool could not type into " << windowTitle;
}

void DesktopE2eTest::fillField(const std::string& windowTitle, const std::string& elementId,
                               const std::string& text) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        clickElement(windowTitle, elementId);
        // Selecting everything makes the typing replace what an earlier attempt left: if "a@b"
        // arrived as "a2b", the five-second wait fails and the next round types over it.
        pressKeys(windowTitle, "ctrl+a");
        typeText(windowTitle, text);
        // The page takes the keys a moment after the X server has them.
        if (waitFor([&] { return elementText(windowTitle, elementId) == text; },
                    std::chrono::seconds(5))) {
            return;
        }
    }
    ADD_FAILURE() << "#" << elementId << " never came to hold what was typed";
}

void DesktopE2eTest::signIn() {
    constexpr const char* loginPage = "Sign in – Quendra demo";
    clickElement(startPageTitle, "login-link");
    ASSERT_NE(waitForWindow(loginPage), 0u);
    fillField(loginPage, "login-email", "adviser@quendra.test");
    fillField(loginPage, "login-password", QUENDRA_DEMO_ADVISER_PASSWORD);
    // The password field was clicked last, so Return is meant for the form it belongs to.
    pressKeys(loginPage, "Return");
    ASSERT_NE(waitForWindow(dashboardTitle), 0u);
    // The offer to keep the typed login comes once the app has heard the page is signed in.
    ASSERT_TRUE(eventually("the app to know the Adviser signed in", [&] {
        return findElement(dashboardTitle, "native:Enable " + std::string(DesktopWords::password) +
                                               " Quick Sign-In?")
            .has_value();
    }));
}

void DesktopE2eTest::pressKeys(const std::string& windowTitle, const std::string& keys) {
    const unsigned long window = waitForWindow(windowTitle);
    ASSERT_NE(window, 0u);
    x_.pressKeys(window, keys);
}

}  // namespace quendra::test
