/*
 * Checks which LockResponse each application or system event gets from LockLifecycle, and that the
 * session lock follows. The fixture joins in-memory settings, a fake credential store and a real
 * SessionLockCoordinator, which keeps the lock state between calls. Sleep, wake, return and reopen
 * lock only a signed-in session, so those tests call signIn first, while launch goes by the stored
 * e-mail of the last user.
 */
#include "core/security/lock_lifecycle.hpp"

#include <gtest/gtest.h>

#include "fake_credential_store.hpp"

namespace quendra {
namespace {

using namespace std::chrono;

// A fixed time, so the minutes away are exact and independent of the real clock.
const system_clock::time_point nineOClock = sys_days{year{2024} / 5 / 6} + hours{9};

class LockLifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.setTouchIDLockEnabled(true);
        settings.setAutoLockPolicy(AutoLockPolicy::after15Minutes);
    }
    void signIn() {
        coordinator.handleWebAuthSnapshot(
            {true, "Ada", "ada@example.com", std::nullopt, "/dashboard", false});
    }

    // Each object is built from the ones declared before it, so this order must stay.
    MemoryKeyValueStore defaults;
    AppSettings settings{defaults};
    FakeCredentialStore store;
    SessionLockCoordinator coordinator{settings, store};
};

// In the values below, the first flag is the lock, the second the animation and the third the
// prompt.
constexpr LockResponse nothing{};
constexpr LockResponse quietLock{true, false, false};
constexpr LockResponse quietLockThenPrompt{true, false, true};
constexpr LockResponse animatedLockThenPrompt{true, true, true};

TEST_F(LockLifecycleTest, SleepAndScreenLockLockQuietlyWithoutAPrompt) {
    signIn();
    EXPECT_EQ(LockLifecycle::systemWillSleepOrLock(coordinator), quietLock);
    EXPECT_TRUE(coordinator.isLocked());
}

TEST_F(LockLifecycleTest, WakePromptsOnlyWhileTheAppIsInFront) {
    signIn();
    EXPECT_EQ(LockLifecycle::systemDidWake(coordinator, false), quietLock);
    // Unlocking in between makes the second wake lock afresh instead of answering the lock that is
    // already there.
    coordinator.markUnlocked();
    EXPECT_EQ(LockLifecycle::systemDidWake(coordinator, true), quietLockThenPrompt);
}

TEST_F(LockLifecycleTest, ReturningAfterTheAwayTimeLocksWithAnimationAndPrompts) {
    signIn();
    LockLifecycle::appDidResignActive(coordinator, nineOClock);
    // The limit is inclusive: 14 minutes fall short of 15, and exactly 15 lock. One resign serves
    // all three returns.
    EXPECT_EQ(LockLifecycle::appDidBecomeActive(coordinator, nineOClock + minutes{14}), nothing);
    EXPECT_EQ(LockLifecycle::appDidBecomeActive(coordinator, nineOClock + minutes{15}),
              animatedLockThenPrompt);
    // Still locked: every return brings the prompt back.
    EXPECT_EQ(LockLifecycle::appDidBecomeActive(coordinator, nineOClock + minutes{16}),
              animatedLockThenPrompt);
}

TEST_F(LockLifecycleTest, ASecondLaunchLocksAtOnce) {
    signIn();
    EXPECT_EQ(LockLifecycle::appReopened(coordinator, nineOClock), animatedLockThenPrompt);
}

TEST_F(LockLifecycleTest, LaunchLocksQuietlyAndPromptsWhenSomeoneSignedInBefore) {
    EXPECT_EQ(LockLifecycle::appDidLaunch(coordinator), nothing);
    // The e-mail is set directly, without a signed-in page, so the stored address alone makes
    // launch lock.
    settings.setLastKnownUserEmail("ada@example.com");
    EXPECT_EQ(LockLifecycle::appDidLaunch(coordinator), quietLockThenPrompt);
}

TEST_F(LockLifecycleTest, NothingLocksWhileSignedOutOrWithTheLockOff) {
    // The lock is on but nobody is signed in; further down it is the other way round, so each
    // condition is tested by itself.
    EXPECT_EQ(LockLifecycle::systemWillSleepOrLock(coordinator), nothing);
    EXPECT_EQ(LockLifecycle::appReopened(coordinator, nineOClock), nothing);
    signIn();
    settings.setTouchIDLockEnabled(false);
    EXPECT_EQ(LockLifecycle::systemDidWake(coordinator, true), nothing);
    EXPECT_EQ(LockLifecycle::appReopened(coordinator, nineOClock), nothing);
    EXPECT_FALSE(coordinator.isLocked());
}

}  // namespace
}  // namespace quendra
