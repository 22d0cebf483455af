#include "core/application/network_monitor.hpp"

namespace quendra {

NetworkMonitor::NetworkMonitor(std::unique_ptr<ReachabilitySource> source)
    : source_(std::move(source)) {}

void NetworkMonitor::start() {
    if (started_ || !source_) return;
    started_ = true;
    // The source belongs to this monitor and stops reporting when it is destroyed.
    source_->start([this](bool online) { handlePathReport(online); });
}

void NetworkMonitor::handlePathReport(bool online) {
    if (online == isOnline_) return;
    isOnline_ = online;
    if (onStatusChange) onStatusChange(online);
}

}  // namespace quendra
