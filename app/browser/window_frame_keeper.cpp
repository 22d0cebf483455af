#include "app/browser/window_frame_keeper.hpp"

#include "app/browser/x11_window_position.hpp"

namespace quendra {

WindowFrameKeeper::WindowFrameKeeper(Gtk::Window& window, AppSettings& settings, int minimumWidth,
                                     int minimumHeight)
    : window_(window),
      settings_(settings),
      minimumWidth_(minimumWidth),
      minimumHeight_(minimumHeight) {
    const auto changed = sigc::mem_fun(*this, &WindowFrameKeeper::scheduleSave);
    window_.property_default_width().signal_changed().connect(changed);
    window_.property_default_height().signal_changed().connect(changed);
    window_.property_maximized().signal_changed().connect(changed);
    // Quitting leaves the window shown to the end; save before it goes.
    if (auto application = window_.get_application()) {
        application->signal_shutdown().connect(sigc::mem_fun(*this, &WindowFrameKeeper::save));
    }
}

WindowFrameKeeper::~WindowFrameKeeper() {
    pendingSave_.disconnect();
    placement_.disconnect();
}

void WindowFrameKeeper::restore() {
    auto saved = settings_.mainWindowFrame();
    if (saved && !X11WindowPosition::isAvailable(window_)) saved->position.reset();
    const auto screens = monitors();
    const auto frame = WindowFramePolicy::restore(saved, screens, minimumWidth_, minimumHeight_);
    if (!frame) return;
    window_.set_default_size(frame->width, frame->height);
    if (frame->position) {
        placeOnceMapped(*frame);
    } else if (frame->maximized) {
        window_.maximize();
    }
}

// A window maximises on the monitor it stands on, so a placed window is moved first and
// maximised after. Window managers place a new window themselves as it maps; it can only
// be moved once it is theirs.
void WindowFrameKeeper::placeOnceMapped(const WindowFrame& frame) {
    placement_ = window_.signal_map().connect(
        [this, frame] {
            placement_.disconnect();
            X11WindowPosition::move(window_, *frame.position);
            if (frame.maximized) window_.maximize();
        },
        true);
}

void WindowFrameKeeper::save() {
    pendingSave_.disconnect();
    if (const auto frame = currentFrame()) settings_.setMainWindowFrame(*frame);
}

void WindowFrameKeeper::scheduleSave() {
    pendingSave_.disconnect();
    pendingSave_ = Glib::signal_timeout().connect(
        [this] {
            save();
            return false;
        },
        saveDelayMilliseconds);
}

// Absent while the window is not on screen: the frame it had there is already saved.
std::optional<WindowFrame> WindowFrameKeeper::currentFrame() const {
    if (!window_.get_mapped()) return std::nullopt;
    int width = 0;
    int height = 0;
    // The default size follows the user's resizes and stays the unmaximised size while
    // the window is maximised.
    window_.get_default_size(width, height);
    return WindowFrame{width, height, window_.is_maximized(), X11WindowPosition::read(window_)};
}

std::vector<ScreenArea> WindowFrameKeeper::monitors() const {
    std::vector<ScreenArea> areas;
    auto list = window_.get_display()->get_monitors();
    for (guint i = 0; i < list->get_n_items(); ++i) {
        auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(list->get_object(i));
        if (!monitor) continue;
        Gdk::Rectangle geometry;
        monitor->get_geometry(geometry);
        areas.push_back(
            {geometry.get_x(), geometry.get_y(), geometry.get_width(), geometry.get_height()});
    }
    return areas;
}

}  // namespace quendra
