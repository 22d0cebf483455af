#pragma once

#include <functional>

namespace quendra {

// Where the network monitor learns whether the default route is usable. The platform
// implements it; reports arrive on the main thread, the first soon after start.
class ReachabilitySource {
  public:
    virtual ~ReachabilitySource() = default;
    // Called once; `onPathReport` receives true while the network is usable. Reports may
    // repeat the previous state.
    virtual void start(std::function<void(bool satisfied)> onPathReport) = 0;
};

}  // namespace quendra
