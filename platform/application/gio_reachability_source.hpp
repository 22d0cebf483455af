#pragma once

#include <giomm/networkmonitor.h>

#include "core/application/reachability_source.hpp"

namespace quendra {

// Reachability from the desktop's network monitor (NetworkManager, the portal, or the
// kernel's routing table): usable while a default route exists.
class GioReachabilitySource final : public ReachabilitySource {
  public:
    GioReachabilitySource();
    ~GioReachabilitySource() override;
    GioReachabilitySource(const GioReachabilitySource&) = delete;
    GioReachabilitySource& operator=(const GioReachabilitySource&) = delete;

    void start(std::function<void(bool satisfied)> onPathReport) override;

  private:
    Glib::RefPtr<Gio::NetworkMonitor> monitor_;
    std::function<void(bool)> onPathReport_;
    sigc::connection changed_;
    sigc::connection firstReport_;
};

}  // namespace quendra
