#pragma once

#include <gtkmm.h>

#include <optional>
#include <vector>

#include "core/configuration/app_settings.hpp"
#include "core/configuration/window_frame_policy.hpp"

namespace quendra {

// Keeps the primary window's frame in the settings and gives it back at the next launch:
// size and maximised state everywhere, the position where the desktop lets an app place
// its windows (X11). The frame is saved once a resize or (un)maximise has settled and when
// the application shuts down; the window's owner saves it as the window leaves the screen.
class WindowFrameKeeper : public sigc::trackable {
  public:
    static constexpr unsigned saveDelayMilliseconds = 400;

    // `minimumWidth` and `minimumHeight`: the smallest frame worth restoring.
    WindowFrameKeeper(Gtk::Window& window, AppSettings& settings, int minimumWidth,
                      int minimumHeight);
    ~WindowFrameKeeper();
    WindowFrameKeeper(const WindowFrameKeeper&) = delete;
    WindowFrameKeeper& operator=(const WindowFrameKeeper&) = delete;

    // Before the window is first shown: the remembered frame if it still suits the
    // monitors, else the window keeps its default.
    void restore();
    // Saves the frame at once while the window is on screen.
    void save();

  private:
    std::vector<ScreenArea> monitors() const;
    std::optional<WindowFrame> currentFrame() const;
    void scheduleSave();
    void placeOnceMapped(const WindowFrame& frame);

    Gtk::Window& window_;
    AppSettings& settings_;
    const int minimumWidth_;
    const int minimumHeight_;
    sigc::connection pendingSave_;
    sigc::connection placement_;
};

}  // namespace quendra
