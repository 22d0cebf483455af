#pragma once

namespace quendra {

// The component that finds, checks, installs and relaunches into ordinary releases. It
// runs its own background checks and asks its delegate (SoftwareUpdaterDelegate) before
// each of them and before relaunching.
class SoftwareUpdater {
  public:
    virtual ~SoftwareUpdater() = default;

    // A check the user asked for: it always runs and installs what it finds.
    virtual void checkForUpdates() = 0;
};

}  // namespace quendra
