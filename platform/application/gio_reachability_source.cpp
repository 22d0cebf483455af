#include "platform/application/gio_reachability_source.hpp"

#include <giomm/init.h>
#include <glibmm/main.h>

namespace quendra {

namespace {

Glib::RefPtr<Gio::NetworkMonitor> defaultMonitor() {
    // The C++ bindings must be set up before they wrap the monitor; harmless when done.
    Gio::init();
    return Gio::NetworkMonitor::get_default();
}

}  // namespace

GioReachabilitySource::GioReachabilitySource() : monitor_(defaultMonitor()) {}

GioReachabilitySource::~GioReachabilitySource() {
    changed_.disconnect();
    firstReport_.disconnect();
}

void GioReachabilitySource::start(std::function<void(bool satisfied)> onPathReport) {
    onPathReport_ = std::move(onPathReport);
    changed_ = monitor_->signal_network_changed().connect(
        [this](bool available) { onPathReport_(available); });
    // The current state, once the caller has finished starting.
    firstReport_ = Glib::signal_idle().connect([this] {
        onPathReport_(monitor_->get_network_available());
        return false;
    });
}

}  // namespace quendra
