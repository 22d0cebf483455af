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

#include "tests/e2e/assistive_technology.hpp"
#include "tests/e2e/child_process.hpp"
#include "tests/e2e/test_home.hpp"
#include "tests/support/demo_server_process.hpp"

namespace quendra::test {

inline constexpr const char* startPageTitle = "Quendra demo";
// The demo client the meeting tests pick by hand in the notepad.
inline constexpr const char* pickedClientId = "5f0c0003-1e2d-4c3b-8a59-000000000003";
inline constexpr const char* pickedClientName = "Ade Novak";

// A page element as the app reports it: where it is in its window and what it shows.
struct LocatedElement {
    unsigned long window = 0;
    double x = 0;
    double y = 0;
    int viewportWidth = 0;  // of the page, in CSS pixels
    std::string text;
};

// One test's world on any display: its own HOME, session bus, demo server on a free port
// and, once started, the real app pointed at that server. Tests drive the app through its
// actions on the session bus and judge it by what a user sees or gets: window titles, files
// in Downloads, addresses handed to other programs, and what the demo server received. The
// display (X11 with real input, or Wayland) is the subclass's.
class AppE2eTest : public ::testing::Test {
  protected:
    // The demo server is started with these extra arguments.
    explicit AppE2eTest(std::vector<std::string> demoArguments = {});
    ~AppE2eTest() override;

    void TearDown() override;

    // Starts the app and waits for its primary window to show the start page (or the page
    // with this title, where the start page moves on by itself).
    void launchApp(const ChildProcess::Environment& extra = {},
                   const std::string& firstPageTitle = startPageTitle);
    // The process the app runs in, once launched.
    pid_t appPid() const;
    // Waits for a shown window with exactly this title: its id on the display, 0 when none
    // came.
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
    bool shows(const std::string& windowTitle, const std::string& text) {
        return findElement(windowTitle, "native:" + text).has_value();
    }
    void activateAction(const std::string& name, GVariant* parameter = nullptr);
    // The app as a screen reader sees and drives it.
    AssistiveTechnology screenReader() const { return {busAddress_, home_.path()}; }
    // Brings up the accessibility bus and its registry before the app starts, as a desktop
    // session does at login, so that the app finds them ready.
    void startAccessibilityBus() const { screenReader().windowTitles(0); }
    // Every control of every window of the app has a name, as it stands in `state`.
    void expectEveryControlNamed(const std::string& state) const;
    // Presses a control through the screen reader once it is there.
    void pressControl(const AccessibleControl& control) const;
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
    // Sets one of the demo's switches (how its answers misbehave).
    void setDemoSwitch(const std::string& name, const std::string& value);
    // The meetings the demo received, oldest first.
    nlohmann::json uploads() const;
    // The app's QUENDRA_DEBUG lines that contain this text.
    int appDiagnosticCount(const std::string& text) const;

    // The display's part: what a program needs to show windows on it, the id of a shown
    // window with this title, and the titles of every shown window.
    virtual ChildProcess::Environment displayEnvironment() const = 0;
    virtual std::optional<unsigned long> shownWindow(const std::string& title) const = 0;
    virtual std::vector<std::string> shownWindowTitles() const = 0;

    ChildProcess::Environment appEnvironment(const ChildProcess::Environment& extra) const;

    TestHome home_;
    DemoServerProcess demo_;
    // What launchApp starts: the build's program unless a test installed one.
    std::filesystem::path appProgram_ = QUENDRA_APP_BINARY;

  private:
    void startBus();
    std::string actionState(const std::string& name);

    std::unique_ptr<ChildProcess> bus_;
    std::string busAddress_;
    GDBusConnection* connection_ = nullptr;
    std::unique_ptr<ChildProcess> app_;
};

}  // namespace quendra::test
