#pragma once

#include <functional>
#include <optional>

#include "core/updates/updater_error.hpp"

namespace quendra {

// The questions the updater asks before it acts on its own.
class SoftwareUpdaterDelegate {
  public:
    enum class CheckKind {
        userInitiated,
        background,
        // A check that only looks whether a release exists.
        informationOnly,
    };

    virtual ~SoftwareUpdaterDelegate() = default;

    // None lets the check run; an error makes the updater skip it.
    virtual std::optional<UpdaterError> mayPerformUpdateCheck(CheckKind kind) = 0;
    // True when the delegate keeps `relaunch` to run later; false to relaunch now.
    virtual bool shouldPostponeRelaunch(std::function<void()> relaunch) = 0;
};

}  // namespace quendra
