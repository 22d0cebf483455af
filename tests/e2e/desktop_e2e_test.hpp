#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/child_process.hpp"
#include "tests/e2e/test_home.hpp"
#include "tests/e2e/x_session.hpp"
#include "tests/support/demo_server_process.hpp"

namespace quendra::test {

inline constexpr const char* startPageTitle = "Quendra demo";

// A page element as the app reports it: where it is in its window and what it shows.
struct LocatedElement {
    unsigned long window = 0;
    double x = 0;
    double y = 0;
    int viewportWidth = 0;  // of the page, in CSS pixels
    std::string text;
};

// One test's world: its own HOME, session bus, display (or the wrapper's), demo server on a
// free port and, once started, the real app pointed at that server. Tests drive the app as
// a user does (clicks and keys through X) and through its actions on the session bus, and
// judge it by what a user sees or gets: window titles, screenshots, files in Downloads,
// addresses handed to other programs, and what the demo server received.
class DesktopE2eTest : public ::testing::Test {
  protected:
    // The demo server is started with these extra arguments.
    explicit DesktopE2eTest(std::vector<std::string> demoArguments = {});
    ~DesktopE2eTest() override;

    void TearDown() override;

    // Starts the app and waits for its primary window to show the start page.
    void launchApp(const ChildProcess::Environment& extra = {});
    // A second launch, as from the desktop's launcher: it hands over to the running app
    // and ends.
    void launchAgain();
    // The process the app runs in, once launched.
    pid_t appPid() const;
    // Waits for a visible window with exactly this title.
    unsigned long waitForWindow(const std::string& title);
    // Sets a preference before the app starts, as the settings window would have.
    void setPreference(const std::string& key, const nlohmann::json& value);
    // A page element, by id, in the window whose page has this title; "native:<text>" names
    // a shown widget of the window by its text instead. Nothing when it is not there.
    std::optional<LocatedElement> findElement(const std::string& windowTitle,
                                              const std::string& elementId);
    // The same, for an element that must be there.
    std::optional<LocatedElement> locate(const std::string& windowTitle,
                                         const std::string& elementId);
    std::string elementText(const std::string& windowTitle, const std::string& elementId);
    // Whether the window shows a widget with exactly this text.
    bool shows(const std::string& windowTitle, const std::string& text);
    // Clicks a widget, by its text, once it has stopped moving: drawers, banners and rows
    // slide into place and a click aimed during the slide would land beside it.
    void clickNative(const std::string& windowTitle, const std::string& text);
    // Clicks the centre of a page element.
    void clickElement(const std::string& windowTitle, const std::string& elementId);
    void pressKeys(const std::string& windowTitle, const std::string& keys);
    void activateAction(const std::string& name, GVariant* parameter = nullptr);
    // Types text into the focused field of the window, as the keyboard would.
    void typeText(const std::string& windowTitle, const std::string& text);
    // Types `text` into a page's input field until the field holds exactly it: keys typed
    // through a loaded X server now and then arrive without their Shift (an "@" as "2").
    void fillField(const std::string& windowTitle, const std::string& elementId,
                   const std::string& text);
    // Signs in on the demo's sign-in page from the start page, typing the demo's login;
    // the window then shows the dashboard (`dashboardTitle`).
    void signIn();
    static constexpr const char* dashboardTitle = "Dashboard – Quendra demo";
    // The test's private session bus, which the app uses.
    const std::string& busAddress() const { return busAddress_; }

    // Polls until the condition holds or the time is up; answers whether it held.
    static bool waitFor(const std::function<bool()>& condition, std::chrono::seconds timeout);
    // Polls until the condition holds; a failure names what was awaited.
    static bool eventually(const std::string& what, const std::function<bool()>& condition,
                           std::chrono::seconds timeout = std::chrono::seconds(30));

    // Requests the demo server received on one of its hosts, in order.
    std::vector<nlohmann::json> requestsTo(const std::string& host) const;
    bool received(const std::string& host, const std::string& path) const;
    std::string demoUrl(const char* host, const std::string& path) const {
        return demo_.url(host, path);
    }
    // The app's QUENDRA_DEBUG lines that contain this text.
    int appDiagnosticCount(const std::string& text) const;

    TestHome home_;
    XSession x_{home_.path()};
    DemoServerProcess demo_;
    // What launchApp starts: the build's program unless a test installed one.
    std::filesystem::path appProgram_ = QUENDRA_APP_BINARY;

  private:
    ChildProcess::Environment appEnvironment(const ChildProcess::Environment& extra) const;
    void startBus();
    std::string actionState(const std::string& name);

    std::unique_ptr<ChildProcess> bus_;
    std::string busAddress_;
    GDBusConnection* connection_ = nullptr;
    std::unique_ptr<ChildProcess> app_;
};

}  // namespace quendra::test
