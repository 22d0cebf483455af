#pragma once

#include <functional>
#include <memory>

#include "core/application/reachability_source.hpp"

namespace quendra {

// Tells the application when the network goes away or comes back, reducing the
// source's reports to real transitions. It assumes it is online until told otherwise.
// Main thread only.
class NetworkMonitor {
  public:
    explicit NetworkMonitor(std::unique_ptr<ReachabilitySource> source);

    // Starts listening; set onStatusChange first.
    void start();
    bool isOnline() const { return isOnline_; }

    // Called with the new state on each transition.
    std::function<void(bool isOnline)> onStatusChange;

  private:
    void handlePathReport(bool online);

    std::unique_ptr<ReachabilitySource> source_;
    bool isOnline_ = true;
    bool started_ = false;
};

}  // namespace quendra
