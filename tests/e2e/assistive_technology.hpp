#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendra::test {

// One control of a window as assistive technology finds it: by its window's title, its
// accessible role ("push button", "check box", "level bar") and its accessible name.
struct AccessibleControl {
    std::string window;
    std::string role;
    std::string name;

    friend bool operator==(const AccessibleControl&, const AccessibleControl&) = default;
};

// The app as a screen reader sees and drives it: its accessible tree on the accessibility
// bus of the app's session bus, read and operated through AT-SPI (tests/e2e/
// assistive_technology.py with Debian's pyatspi). Needs no display: the same works on X11
// and on Wayland.
class AssistiveTechnology {
  public:
    AssistiveTechnology(std::string sessionBusAddress, std::filesystem::path home);

    // Controls a keyboard user can reach that have no usable name, one line each
    // ("<window>: <role> at <path>"), in every window of the process.
    std::vector<std::string> unnamedControls(pid_t app) const;
    // The titles of the process's windows; empty while it is not on the bus yet.
    std::vector<std::string> windowTitles(pid_t app) const;
    // Whether the control is there (shown or not), with its current value for a meter.
    bool has(pid_t app, const AccessibleControl& control) const;
    std::optional<double> value(pid_t app, const AccessibleControl& control) const;
    // The control that has the keyboard focus; none when the bus shows none has it, as when
    // the focus is on a widget hidden from assistive technology.
    std::optional<AccessibleControl> focusedControl(pid_t app) const;
    // Whether the control is in the state now, by its name on the bus ("focused", "checked").
    bool isInState(pid_t app, const AccessibleControl& control, const std::string& state) const;
    // Performs the control's first action, as a screen reader's "activate" does (a press,
    // a toggle); false when the control is not there.
    bool press(pid_t app, const AccessibleControl& control) const;
    // Replaces the text of an editable control.
    bool setText(pid_t app, const AccessibleControl& control, const std::string& text) const;

  private:
    nlohmann::json ask(const std::vector<std::string>& arguments) const;
    nlohmann::json askAbout(const std::string& command, pid_t app,
                            const AccessibleControl& control,
                            const std::vector<std::string>& more = {}) const;

    std::string busAddress_;
    std::filesystem::path home_;
};

}  // namespace quendra::test
