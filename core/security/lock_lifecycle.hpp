#pragma once

#include "core/security/session_lock_coordinator.hpp"

namespace quendra {

// What the application does to its windows when the lock coordinator decides.
struct LockResponse {
    bool applyLock = false;
    bool animated = false;
    bool promptUnlock = false;

    friend bool operator==(const LockResponse&, const LockResponse&) = default;
};

// How the desktop's events (sleep, screen lock, wake, switching to and from the app, a
// second launch) reach the lock coordinator, and what the windows must do about each.
struct LockLifecycle {
    LockLifecycle() = delete;
    using TimePoint = SessionLockCoordinator::TimePoint;

    // Nobody is at the screen: lock quietly, never prompt.
    static LockResponse systemWillSleepOrLock(SessionLockCoordinator& coordinator);
    // Prompt only when the Adviser is looking at the app.
    static LockResponse systemDidWake(SessionLockCoordinator& coordinator, bool appIsActive);
    static LockResponse appDidBecomeActive(SessionLockCoordinator& coordinator, TimePoint at);
    static void appDidResignActive(SessionLockCoordinator& coordinator, TimePoint at);
    // A second launch while running.
    static LockResponse appReopened(SessionLockCoordinator& coordinator, TimePoint at);
    // At launch, before the first window: locked without animation, prompt to follow.
    static LockResponse appDidLaunch(SessionLockCoordinator& coordinator);
};

}  // namespace quendra
