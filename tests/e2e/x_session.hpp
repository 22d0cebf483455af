#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/child_process.hpp"

namespace quendra::test {

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a screenshot of a window shows, coarsely.
struct ScreenStats {
    long uniqueColours = 0;
    double standardDeviation = 0;  // of all channels, 0 to 1

    bool blank() const { return uniqueColours < 16 || standardDeviation < 0.02; }
};

// The X display the app runs on: the one in DISPLAY (a wrapper's Xvfb), or an Xvfb of its
// own. Windows are found by title and driven with real input events through xdotool;
// screenshots are taken with ImageMagick.
class XSession {
  public:
    explicit XSession(const std::filesystem::path& workDir);

    const std::string& display() const { return display_; }
    // DISPLAY, and XAUTHORITY when the display asks for it.
    ChildProcess::Environment environment() const;

    std::optional<unsigned long> windowTitled(const std::string& title) const;
    std::vector<std::string> visibleWindowTitles() const;
    std::optional<WindowGeometry> geometry(unsigned long window) const;

    // A left click at a point of the window (pixels from its top left corner).
    void click(unsigned long window, double x, double y) const;
    // Keys in xdotool's notation ("ctrl+plus", "Return"), typed into the window.
    void pressKeys(unsigned long window, const std::string& keys) const;
    std::optional<ScreenStats> capture(unsigned long window, const std::string& name) const;

    // Runs a command on this display; its standard output, or nothing when it failed.
    std::optional<std::string> run(const std::vector<std::string>& argv) const;

  private:
    std::filesystem::path workDir_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

}  // namespace quendra::test
