#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app_e2e_test.hpp"
#include "tests/e2e/x_session.hpp"

namespace quendra::test {

// The app on an X display (the wrapper's, or an Xvfb of the test's own), driven as a user
// drives it: clicks and keys through X, besides its actions on the session bus; judged also
// by screenshots.
class DesktopE2eTest : public AppE2eTest {
  protected:
    using AppE2eTest::AppE2eTest;

    // A second launch, as from the desktop's launcher: it hands over to the running app
    // and ends.
    void launchAgain();
    // Clicks the centre of a page element.
    void clickElement(const std::string& windowTitle, const std::string& elementId);
    // Clicks a widget once it has stopped moving: drawers, banners and rows slide into place
    // and a click aimed during the slide would land beside it.
    void clickNative(const std::string& windowTitle, const std::string& text);
    void pressKeys(const std::string& windowTitle, const std::string& keys);
    // Types text into the focused field of the window, as the keyboard would.
    void typeText(const std::string& windowTitle, const std::string& text);
    // Types `text` into a page's input field until the field holds exactly it: keys typed
    // through a loaded X server now and then arrive without their Shift (an "@" as "2").
    void fillField(const std::string& windowTitle, const std::string& elementId,
                   const std::string& text);
    // Signs in on the demo's sign-in page from the start page, typing the demo's login;
    // the window then shows the dashboard (`dashboardTitle`).
    void signIn();

    ChildProcess::Environment displayEnvironment() const override { return x_.environment(); }
    std::optional<unsigned long> shownWindow(const std::string& title) const override {
        return x_.windowTitled(title);
    }
    std::vector<std::string> shownWindowTitles() const override {
        return x_.visibleWindowTitles();
    }

    XSession x_{home_.path()};
};

}  // namespace quendra::test
