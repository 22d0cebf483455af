#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app_e2e_test.hpp"
#include "tests/e2e/wayland/wayland_session.hpp"

namespace quendra::test {

// The app on a Wayland compositor of the test's own. Its windows are known by the titles
// its accessible tree gives them, and it is driven through its actions on the session bus
// and, as a screen reader drives it, through AT-SPI; no X input, no window places.
class WaylandE2eTest : public AppE2eTest {
  protected:
    ChildProcess::Environment displayEnvironment() const override {
        return wayland_.environment();
    }
    // Wayland gives no window ids: a window that is there answers 1.
    std::optional<unsigned long> shownWindow(const std::string& title) const override;
    std::vector<std::string> shownWindowTitles() const override {
        return screenReader().windowTitles(appPid());
    }

    WaylandSession wayland_{home_};
};

}  // namespace quendra::test
