/*
 * Passes each desktop event to the session lock coordinator, which holds all the state, and turns
 * its yes or no into instructions for the windows.
 */
#include "core/security/lock_lifecycle.hpp"

namespace quendra {
namespace {

// When not locked, all three flags stay false, whatever the caller asked for.
LockResponse lockIf(bool locked, bool animated, bool prompt) {
    if (!locked) return {};
    return {true, animated, prompt};
}

}  // namespace

LockResponse LockLifecycle::systemWillSleepOrLock(SessionLockCoordinator& coordinator) {
    return lockIf(coordinator.handleSystemWakeOrScreenUnlock(), false, false);
}

// The coordinator answers true even if sleep already locked the session, so waking can prompt for
// a lock that was applied quietly.
LockResponse LockLifecycle::systemDidWake(SessionLockCoordinator& coordinator, bool appIsActive) {
    return lockIf(coordinator.handleSystemWakeOrScreenUnlock(), false, appIsActive);
}

LockResponse LockLifecycle::appDidBecomeActive(SessionLockCoordinator& coordinator, TimePoint at) {
    return lockIf(coordinator.handleAppBecameActive(at, false), true, true);
}

void LockLifecycle::appDidResignActive(SessionLockCoordinator& coordinator, TimePoint at) {
    coordinator.recordAppResignedActive(at);
}

// Passing true skips the time-away test, so a reopen can lock at once.
LockResponse LockLifecycle::appReopened(SessionLockCoordinator& coordinator, TimePoint at) {
    return lockIf(coordinator.handleAppBecameActive(at, true), true, true);
}

LockResponse LockLifecycle::appDidLaunch(SessionLockCoordinator& coordinator) {
    return lockIf(coordinator.evaluateInitialLock(true), false, true);
}

}  // namespace quendra
