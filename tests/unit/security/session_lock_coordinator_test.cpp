/*
 * Checks how SessionLockCoordinator decides when to lock, when to offer saving a typed login and
 * when to offer quick sign-in. Page snapshots and app events drive it; the settings hold the last
 * user and any refusal, the credential store holds the saved login, and the coordinator keeps the
 * lock, the last resign time, the pending login and the marks of the current login visit. A login
 * must be captured before the signed-in snapshot that turns it into an offer, and accepting or
 * dismissing then settles it.
 */
#include "core/security/session_lock_coordinator.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/configuration/desktop_words.hpp"
#include "fake_credential_store.hpp"

namespace quendra {
namespace {

using namespace std::chrono;

// A fixed starting point, so that the seconds away in the tables lead to exact times.
const system_clock::time_point tenOClock = sys_days{year{2024} / 5 / 6} + hours{10};
constexpr const char* clientUuid = "3f2b8c1e-9a4d-4e7b-8c21-0d5e6f7a8b9c";

// The snapshot takes the name before the e-mail, the reverse of these parameters. Both are
// optional strings, so swapping them would still compile.
WebAuthSnapshot signedIn(std::string path = "/dashboard",
                         std::optional<std::string> email = "ada@example.com",
                         std::optional<std::string> name = "Ada Lovelace") {
    return {true, std::move(name), std::move(email), std::nullopt, std::move(path), false};
}

WebAuthSnapshot signedOut(std::string path = "/login",
                          std::optional<std::string> logoutReason = std::nullopt) {
    return {false, std::nullopt, std::nullopt, std::move(logoutReason), std::move(path), false};
}

// Gives each test a new coordinator over empty in-memory settings and an empty store. The settings
// keep their defaults, under which the lock is on; several tests expect a lock without switching
// it on themselves.
class SessionLockCoordinatorTest : public ::testing::Test {
  protected:
    void signIn() { coordinator.handleWebAuthSnapshot(signedIn()); }

    // Whether a typed login is still waiting for its offer to be settled: accepting it
    // into an emptied store saves it only if it is.
    bool loginIsPending() {
        // Emptying the store means that an item found afterwards can only come from this accept,
        // and clearing the error keeps a planned failure from hiding a pending login. The check
        // uses up the pending login and wipes the saved one, so it belongs at the end of a step.
        store.item.reset();
        store.saveError.reset();
        (void)coordinator.acceptPendingOffer();
        return store.item.has_value();
    }

    MemoryKeyValueStore defaults;
    AppSettings settings{defaults};
    FakeCredentialStore store;
    SessionLockCoordinator coordinator{settings, store};
};

TEST(WebAuthSnapshotTest, ClientGroupComesFromThePathUnlessGiven) {
    const std::string clientPath = std::string("/client/engage/notes/") + clientUuid;
    EXPECT_EQ(signedIn(clientPath).activeClientGroupId(), clientUuid);
    EXPECT_EQ(signedIn("/clients").activeClientGroupId(), std::nullopt);
    // The path still holds a UUID, so g-1 shows that a given group goes before the path and need
    // not be a UUID itself.
    const WebAuthSnapshot explicitGroup{true,       std::nullopt, std::nullopt, std::nullopt,
                                        clientPath, false,        "g-1"};
    EXPECT_EQ(explicitGroup.activeClientGroupId(), "g-1");
    EXPECT_NE(explicitGroup, signedIn(clientPath));
}

TEST(WebAuthSnapshotTest, OnlyTheBareLoginPathIsTheLoginRoute) {
    // Letter case is ignored and one trailing slash is allowed. A second slash, a query, a further
    // piece, a trailing space or a missing leading slash makes it another page.
    const std::pair<const char*, bool> cases[] = {
        {"/login", true},       {"/login/", true},        {"/LOGIN/", true},
        {"/Login", true},       {"/login?next=/", false}, {"/login/mfa", false},
        {"/login//", false},    {"login", false},         {"/", false},
        {"/auth/login", false}, {"/login ", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(signedOut(path).isOnLoginRoute(), expected) << path;
}

TEST_F(SessionLockCoordinatorTest, StartsUnlockedOnTheSignedOutRootPage) {
    EXPECT_FALSE(coordinator.isLocked());
    // Before any page has reported, lastSnapshot answers a signed-out snapshot for the root path
    // instead of no value.
    EXPECT_EQ(coordinator.lastSnapshot(), signedOut("/"));
    EXPECT_FALSE(coordinator.lastResignedAt());
}

TEST_F(SessionLockCoordinatorTest, LaunchLocksWhenTheLockIsOnAndSomeoneSignedInBefore) {
    struct Case {
        bool lockEnabled;
        bool assumeActiveSession;
        std::optional<std::string> lastKnownEmail;
        bool expected;
    };
    // A launch lock needs all three: the lock setting, an assumed session and a stored address.
    // The last three rows each take one of them away.
    const Case cases[] = {
        {true, true, "ada@example.com", true},
        {true, true, "", true},  // a stored empty address still names a known user
        {true, true, std::nullopt, false},
        {true, false, "ada@example.com", false},
        {false, true, "ada@example.com", false},
    };
    for (const Case& c : cases) {
        MemoryKeyValueStore caseDefaults;
        AppSettings caseSettings{caseDefaults};
        caseSettings.setTouchIDLockEnabled(c.lockEnabled);
        caseSettings.setLastKnownUserEmail(c.lastKnownEmail);
        SessionLockCoordinator launched{caseSettings, store};
        EXPECT_EQ(launched.evaluateInitialLock(c.assumeActiveSession), c.expected)
            << c.lockEnabled << c.assumeActiveSession << c.lastKnownEmail.value_or("(none)");
        // The returned value and the stored state must agree, since callers may use either.
        EXPECT_EQ(launched.isLocked(), c.expected);
    }
}

TEST_F(SessionLockCoordinatorTest, LaunchKeepsAnExistingLockUnlessTheLockIsOff) {
    coordinator.lockManually();
    // No e-mail is stored and no session is assumed, so this call would not lock by itself; it
    // answers the lock that already exists.
    EXPECT_TRUE(coordinator.evaluateInitialLock(false));
    settings.setTouchIDLockEnabled(false);
    // Switching the setting off clears even a lock that was set by hand.
    EXPECT_FALSE(coordinator.evaluateInitialLock(true));
    EXPECT_FALSE(coordinator.isLocked());
}

TEST_F(SessionLockCoordinatorTest, ManualLockWorksEvenWithTheLockOff) {
    settings.setTouchIDLockEnabled(false);
    signIn();
    EXPECT_FALSE(coordinator.handleSystemWakeOrScreenUnlock());
    // The reopen flag is set, which would lock a signed-in session under other settings, so the
    // disabled setting is what stops it.
    EXPECT_FALSE(coordinator.handleAppBecameActive(tenOClock, true));
    EXPECT_FALSE(coordinator.isLocked());
    coordinator.lockManually();
    EXPECT_TRUE(coordinator.isLocked());
}

TEST_F(SessionLockCoordinatorTest, SleepScreenLockAndWakeLockASignedInSessionUnlessManualOnly) {
    struct Case {
        bool lockEnabled;
        bool isSignedIn;
        AutoLockPolicy policy;
        bool expected;
    };
    // Policies with a time limit lock on wake as well, without any time away; only manualOnly
    // holds back. The last two rows remove the sign-in and the setting in turn.
    const Case cases[] = {
        {true, true, AutoLockPolicy::onReopenAndWake, true},
        {true, true, AutoLockPolicy::after15Minutes, true},
        {true, true, AutoLockPolicy::after60Minutes, true},
        {true, true, AutoLockPolicy::manualOnly, false},
        {true, false, AutoLockPolicy::onReopenAndWake, false},
        {false, true, AutoLockPolicy::onReopenAndWake, false},
    };
    for (const Case& c : cases) {
        MemoryKeyValueStore caseDefaults;
        AppSettings caseSettings{caseDefaults};
        caseSettings.setTouchIDLockEnabled(c.lockEnabled);
        caseSettings.setAutoLockPolicy(c.policy);
        SessionLockCoordinator session{caseSettings, store};
        // The signed-out case uses /dashboard, so the result comes from the sign-in flag and not
        // from being on the login page.
        session.handleWebAuthSnapshot(c.isSignedIn ? signedIn() : signedOut("/dashboard"));
        EXPECT_EQ(session.handleSystemWakeOrScreenUnlock(), c.expected)
            << static_cast<int>(c.policy);
        EXPECT_EQ(session.isLocked(), c.expected);
        // Waking again while locked answers the lock again.
        EXPECT_EQ(session.handleSystemWakeOrScreenUnlock(), c.expected);
    }
}

TEST_F(SessionLockCoordinatorTest, ActivationLocksByPolicyTimeAwayAndDockReopen) {
    struct Case {
        AutoLockPolicy policy;
        std::optional<double> secondsAway;  // none: never resigned
        bool isDockReopen;
        bool expected;
    };
    // The limit is inclusive and keeps fractions: 15 * 60 = 900 seconds lock, 899.999 do not. A
    // Dock reopen locks after any time away, or with no resign recorded, except under manualOnly.
    // With onReopenAndWake the time away does not count at all, so a whole day of 86400 seconds
    // leaves the session open.
    const Case cases[] = {
        {AutoLockPolicy::after15Minutes, 899, false, false},  // 10:14:59
        {AutoLockPolicy::after15Minutes, 900, false, true},   // 10:15:00, inclusive
        {AutoLockPolicy::after15Minutes, 899.999, false, false},
        {AutoLockPolicy::after30Minutes, 1799, false, false},
        {AutoLockPolicy::after30Minutes, 1800, false, true},
        {AutoLockPolicy::after60Minutes, 3599, false, false},
        {AutoLockPolicy::after60Minutes, 3600, false, true},
        {AutoLockPolicy::after15Minutes, std::nullopt, false, false},
        {AutoLockPolicy::after15Minutes, 10, true, true},
        {AutoLockPolicy::after15Minutes, -5000, false, false},  // the clock went back
        {AutoLockPolicy::onReopenAndWake, 86400, false, false},
        {AutoLockPolicy::onReopenAndWake, std::nullopt, true, true},
        {AutoLockPolicy::manualOnly, 86400, true, false},
    };
    for (const Case& c : cases) {
        MemoryKeyValueStore caseDefaults;
        AppSettings caseSettings{caseDefaults};
        caseSettings.setAutoLockPolicy(c.policy);
        SessionLockCoordinator session{caseSettings, store};
        session.handleWebAuthSnapshot(signedIn());
        // Without a value no resign is recorded and the app becomes active at ten o'clock itself,
        // so the row tests a missing resign time and not an absence of zero seconds.
        if (c.secondsAway) session.recordAppResignedActive(tenOClock);
        // Seconds held as a double need an explicit cast to the clock's own ticks. These are finer
        // than a second, so 899.999 stays below 900.
        const auto activeAt = tenOClock + duration_cast<system_clock::duration>(
                                              duration<double>(c.secondsAway.value_or(0)));
        EXPECT_EQ(session.handleAppBecameActive(activeAt, c.isDockReopen), c.expected)
            << static_cast<int>(c.policy) << " away " << c.secondsAway.value_or(-1) << " reopen "
            << c.isDockReopen;
        EXPECT_EQ(session.isLocked(), c.expected);
    }
}

TEST_F(SessionLockCoordinatorTest, ActivationNeverLocksWhenSignedOutOrDisabled) {
    settings.setAutoLockPolicy(AutoLockPolicy::after15Minutes);
    coordinator.recordAppResignedActive(tenOClock);
    // Five hours away and a reopen would each lock a signed-in session with the lock on. Here the
    // sign-in is missing, and below it is the setting.
    EXPECT_FALSE(coordinator.handleAppBecameActive(tenOClock + hours{5}, true));
    signIn();
    settings.setTouchIDLockEnabled(false);
    EXPECT_FALSE(coordinator.handleAppBecameActive(tenOClock + hours{5}, true));
    EXPECT_FALSE(coordinator.isLocked());
}

TEST_F(SessionLockCoordinatorTest, ActivationWhileLockedAnswersLockedEvenForManualOnly) {
    settings.setAutoLockPolicy(AutoLockPolicy::manualOnly);
    signIn();
    coordinator.lockManually();
    // Neither the policy nor the missing reopen would cause a lock here; the call reports the one
    // already in force.
    EXPECT_TRUE(coordinator.handleAppBecameActive(tenOClock, false));
}

TEST_F(SessionLockCoordinatorTest, LatestResignCountsAndUnlockForgetsIt) {
    settings.setAutoLockPolicy(AutoLockPolicy::after15Minutes);
    signIn();
    coordinator.recordAppResignedActive(tenOClock);
    // The later resign replaces the first. At 10:20 only 10 minutes have passed since 10:10,
    // though 20 since 10:00, so nothing locks; at 10:25 the 15 minutes are full.
    coordinator.recordAppResignedActive(tenOClock + minutes{10});
    EXPECT_EQ(coordinator.lastResignedAt(), tenOClock + minutes{10});
    EXPECT_FALSE(coordinator.handleAppBecameActive(tenOClock + minutes{20}, false));

    EXPECT_TRUE(coordinator.handleAppBecameActive(tenOClock + minutes{25}, false));
    // Unlocking also clears the resign time. If it stayed, the next activation would measure from
    // 10:10 again and lock the session straight after the unlock.
    coordinator.markUnlocked();
    EXPECT_FALSE(coordinator.isLocked());
    EXPECT_FALSE(coordinator.lastResignedAt());
    EXPECT_FALSE(coordinator.handleAppBecameActive(tenOClock + hours{3}, false));
}

TEST_F(SessionLockCoordinatorTest, OnlyTheFirstSnapshotSignedOutUndoesTheLaunchLock) {
    settings.setLastKnownUserEmail("ada@example.com");
    ASSERT_TRUE(coordinator.evaluateInitialLock(true));
    // The launch lock rests on an assumed session. A first page that turns out to be signed out
    // disproves that, so the lock is lifted.
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedOut()), QuickSignInOffer::none());
    EXPECT_FALSE(coordinator.isLocked());

    coordinator.lockManually();
    // This is the second snapshot and the one before was signed out too, so it is neither a first
    // report nor a sign-out, and the lock stays.
    coordinator.handleWebAuthSnapshot(signedOut("/forgot-password"));
    EXPECT_TRUE(coordinator.isLocked());
}

TEST_F(SessionLockCoordinatorTest, AFirstSnapshotSignedInKeepsTheLaunchLock) {
    settings.setLastKnownUserEmail("ada@example.com");
    ASSERT_TRUE(coordinator.evaluateInitialLock(true));
    // Signed-in pages do not unlock, neither the first one nor those after it.
    signIn();
    coordinator.handleWebAuthSnapshot(signedIn("/clients"));
    EXPECT_TRUE(coordinator.isLocked());
}

TEST_F(SessionLockCoordinatorTest, SignOutUnlocksAndDropsThePendingLogin) {
    signIn();
    // The login is captured after the signed-in page, so it is pending when the sign-out arrives.
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    coordinator.lockManually();
    // Going from signed in to signed out lifts even a manual lock.
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedOut()), QuickSignInOffer::none());
    EXPECT_FALSE(coordinator.isLocked());
    // The store is empty and nothing was refused, so a login still pending would bring offerSave
    // here; none shows that the sign-out dropped it.
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn()), QuickSignInOffer::none());
}

TEST_F(SessionLockCoordinatorTest, RemembersTheLastSignedInUserAndNeverForgetsIt) {
    coordinator.handleWebAuthSnapshot(signedIn("/", "ada@example.com", "Ada"));
    // An empty e-mail and a missing name leave the stored values as they are.
    coordinator.handleWebAuthSnapshot(signedIn("/", "", std::nullopt));
    EXPECT_EQ(settings.lastKnownUserEmail(), "ada@example.com");
    EXPECT_EQ(settings.lastKnownUserName(), "Ada");

    coordinator.handleWebAuthSnapshot(signedOut());
    // The two fields are updated separately: the new address is stored, while the empty name
    // leaves the earlier name in place. The snapshot itself still keeps the empty name as given.
    coordinator.handleWebAuthSnapshot(signedIn("/", "grace@example.com", ""));
    EXPECT_EQ(settings.lastKnownUserEmail(), "grace@example.com");
    EXPECT_EQ(settings.lastKnownUserName(), "Ada");
    EXPECT_EQ(coordinator.lastSnapshot(), signedIn("/", "grace@example.com", ""));
}

TEST_F(SessionLockCoordinatorTest, ASignedOutSnapshotRecordsNoUser) {
    // A name and an e-mail are present, so only the sign-in flag keeps them from being stored.
    coordinator.handleWebAuthSnapshot(
        {false, "Ada", "ada@example.com", std::nullopt, "/login", false});
    EXPECT_FALSE(settings.lastKnownUserEmail());
    EXPECT_FALSE(settings.lastKnownUserName());
}

TEST_F(SessionLockCoordinatorTest, OfferDependsOnTheSavedLoginAndAnEarlierRefusal) {
    struct Case {
        const char* name;
        // The login already in the store as e-mail and password, or none for an empty store.
        std::optional<std::pair<std::string, std::string>> saved;
        bool declined;
        std::optional<KeychainStoreError> loadError;
        QuickSignInOffer expected;
        // Whether the typed login is still held after the first decision; if not, the next page
        // gets no offer.
        bool staysPending;
    };
    const std::string typed = "ada@example.com";
    // With no readable saved login the offer is to save, unless the user refused earlier, which
    // also drops the typed login. A saved login that matches gives no offer, with the e-mail
    // compared without letter case and the password exactly. A saved login that differs gives an
    // update offer, and an earlier refusal does not hold that back.
    const Case cases[] = {
        {"nothing saved", std::nullopt, false, std::nullopt, QuickSignInOffer::offerSave(typed),
         true},
        {"nothing saved, declined", std::nullopt, true, std::nullopt, QuickSignInOffer::none(),
         false},
        {"unreadable store", std::nullopt, false, KeychainStoreError::osStatus(-25308),
         QuickSignInOffer::offerSave(typed), true},
        {"unreadable store, declined", std::nullopt, true, KeychainStoreError::osStatus(-25308),
         QuickSignInOffer::none(), false},
        {"same login, e-mail in other case", std::pair{"ADA@Example.com", "s3cret"}, false,
         std::nullopt, QuickSignInOffer::none(), false},
        {"same e-mail, other password", std::pair{"ada@example.com", "old"}, false, std::nullopt,
         QuickSignInOffer::offerUpdate(typed), true},
        {"password differs in case", std::pair{"ada@example.com", "S3CRET"}, false, std::nullopt,
         QuickSignInOffer::offerUpdate(typed), true},
        {"other login, declined", std::pair{"grace@example.com", "s3cret"}, true, std::nullopt,
         QuickSignInOffer::offerUpdate(typed), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryKeyValueStore caseDefaults;
        AppSettings caseSettings{caseDefaults};
        caseSettings.setHasDeclinedQuickSignInOffer(c.declined);
        FakeCredentialStore caseStore;
        if (c.saved) caseStore.storeLogin(c.saved->first, c.saved->second);
        // The error is set after the login is stored and affects only load, so the coordinator
        // meets it when it compares the typed login with the saved one.
        caseStore.loadError = c.loadError;
        SessionLockCoordinator session{caseSettings, caseStore};

        session.captureTransientLoginSubmission(typed, "s3cret");
        EXPECT_EQ(session.handleWebAuthSnapshot(signedIn()), c.expected);
        // A pending offer comes back with every signed-in page until it is settled.
        EXPECT_EQ(session.handleWebAuthSnapshot(signedIn("/clients")),
                  c.staysPending ? c.expected : QuickSignInOffer::none());
    }
}

TEST_F(SessionLockCoordinatorTest, ADamagedSavedLoginCountsAsNoneWhenDecidingTheOffer) {
    // The description still shows the same e-mail, but the secret cannot be parsed and load
    // answers a decoding error. The offer is therefore to save, not to update.
    store.item = FakeCredentialStore::Item{"ada@example.com", "{not json"};
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn()),
              QuickSignInOffer::offerSave("ada@example.com"));
}

TEST_F(SessionLockCoordinatorTest, NoOfferOnTheLoginPageOrWhileSignedOut) {
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    // Neither this page nor the signed-in login page drops the captured login, so the third
    // snapshot can still offer it. Unlike a sign-out, this signed-out page does not follow a
    // signed-in one.
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedOut("/dashboard")), QuickSignInOffer::none());
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn("/login")), QuickSignInOffer::none());
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn("/dashboard")),
              QuickSignInOffer::offerSave("ada@example.com"));
}

TEST_F(SessionLockCoordinatorTest, CapturedLoginsAreTrimmedAndIncompleteOnesIgnored) {
    // The e-mail loses its surrounding blanks and line break, while the password keeps its spaces
    // because they may be part of it.
    coordinator.captureTransientLoginSubmission("  ada@example.com\n", " pass word ");
    // This address is empty once trimmed, and the next call has an empty password. Both are
    // ignored and leave the complete login in place instead of replacing it.
    coordinator.captureTransientLoginSubmission("   ", "other");
    coordinator.captureTransientLoginSubmission("grace@example.com", "");
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn()),
              QuickSignInOffer::offerSave("ada@example.com"));
    // The result is an optional error, so no value means that the save worked.
    ASSERT_FALSE(coordinator.acceptPendingOffer());
    EXPECT_EQ(store.savedEmail(), "ada@example.com");
    // load answers either a login or an error; std::get throws on an error, which fails the test.
    const auto saved = std::get<std::optional<StoredCredentials>>(store.load());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, " pass word ");
}

TEST_F(SessionLockCoordinatorTest, ANewSubmissionReplacesThePendingOne) {
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    coordinator.captureTransientLoginSubmission("grace@example.com", "pw2");
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn()),
              QuickSignInOffer::offerSave("grace@example.com"));
}

TEST_F(SessionLockCoordinatorTest, AcceptingSavesTheLoginAndLiftsAnEarlierRefusal) {
    settings.setHasDeclinedQuickSignInOffer(true);
    store.storeLogin("grace@example.com", "old");
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    // The offer comes despite the refusal because another login is already saved.
    ASSERT_EQ(coordinator.handleWebAuthSnapshot(signedIn()),
              QuickSignInOffer::offerUpdate("ada@example.com"));

    EXPECT_EQ(coordinator.acceptPendingOffer(), std::nullopt);
    // Comparing the whole record also checks the time that the store stamped on it.
    EXPECT_EQ(store.load(),
              CredentialLoadResult(StoredCredentials{"ada@example.com", "pw", store.now}));
    EXPECT_FALSE(settings.hasDeclinedQuickSignInOffer());
    // Accepting used up the pending login, so the next page has nothing to offer.
    EXPECT_EQ(coordinator.handleWebAuthSnapshot(signedIn("/clients")), QuickSignInOffer::none());
}

TEST_F(SessionLockCoordinatorTest, AFailedSaveIsReportedAndTheLoginStaysPending) {
    settings.setHasDeclinedQuickSignInOffer(true);
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    store.saveError =
        KeychainStoreError::osStatus(-25299, "The specified item already exists in the keychain.");
    const auto error = coordinator.acceptPendingOffer();
    ASSERT_TRUE(error);
    // The text shown joins the platform's short keyring name, the word error and the message given
    // with the status.
    EXPECT_EQ(error->text(), std::string(DesktopWords::keyringShort) +
                                 " error: The specified item already exists in the keychain.");
    // The refusal is lifted only by a save that succeeds. The login also stays pending, so
    // accepting can be tried again.
    EXPECT_TRUE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_TRUE(loginIsPending());
}

TEST_F(SessionLockCoordinatorTest, AcceptingWithNothingPendingSavesNothing) {
    // No value is also the answer for a successful save, so the return value does not tell a
    // caller whether anything was stored.
    EXPECT_EQ(coordinator.acceptPendingOffer(), std::nullopt);
    EXPECT_FALSE(store.item);
}

TEST_F(SessionLockCoordinatorTest, DismissingDropsTheLoginAndRemembersOnlyAPermanentRefusal) {
    // No page has been handled yet, so dismissing works on a captured login even before it has
    // been offered.
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    coordinator.dismissPendingOffer(false);
    EXPECT_FALSE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_FALSE(loginIsPending());

    // Captured again because the first dismissal dropped it; this time the refusal is stored as
    // well.
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    coordinator.dismissPendingOffer(true);
    EXPECT_TRUE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_FALSE(loginIsPending());
}

TEST_F(SessionLockCoordinatorTest, AFailedQuickSignInDropsThePendingLogin) {
    coordinator.captureTransientLoginSubmission("ada@example.com", "pw");
    // A failed fill both marks the visit and drops the typed login, so that login can no longer
    // lead to an offer to save it.
    coordinator.markAutoFillFailed();
    EXPECT_TRUE(coordinator.autoFillFailedThisLoginVisit());
    EXPECT_FALSE(loginIsPending());
}

TEST_F(SessionLockCoordinatorTest, QuickSignInButtonShowsSignedOutOnTheLoginPageWithASavedLogin) {
    struct Case {
        WebAuthSnapshot snapshot;
        std::optional<std::string> savedDescription;  // none: no item
        bool expected;
    };
    // The button needs a signed-out login page and a saved address that is not empty. A logout
    // reason of manual does not hide it, but a query after /login does, because that path is not
    // the login route.
    const Case cases[] = {
        {signedOut("/login"), "ada@example.com", true},
        {signedOut("/Login/", "manual"), "ada@example.com", true},
        {signedOut("/login"), std::nullopt, false},
        {signedOut("/login"), "", false},
        {signedOut("/login?next=%2F"), "ada@example.com", false},
        {signedOut("/dashboard"), "ada@example.com", false},
        {signedIn("/login"), "ada@example.com", false},
    };
    for (const Case& c : cases) {
        FakeCredentialStore caseStore;
        // The rows differ only in the description while the secret stays an empty JSON object, so
        // the button depends on the readable address and not on a login that can be loaded.
        if (c.savedDescription)
            caseStore.item = FakeCredentialStore::Item{*c.savedDescription, "{}"};
        SessionLockCoordinator session{settings, caseStore};
        session.handleWebAuthSnapshot(c.snapshot);
        EXPECT_EQ(session.shouldShowQuickSignInButton(), c.expected)
            << c.snapshot.path() << " signed in " << c.snapshot.isAuthenticated();
    }
}

// Starts each test where the prompt is due: a login is saved, and a signed-out login page has just
// been reported.
class AutoPromptTest : public SessionLockCoordinatorTest {
  protected:
    void SetUp() override {
        store.storeLogin("ada@example.com", "pw");
        coordinator.handleWebAuthSnapshot(signedOut("/login"));
    }
};

TEST_F(AutoPromptTest, DueOnArrivalAtTheLoginPageWithASavedLogin) {
    EXPECT_TRUE(coordinator.shouldAutoPromptQuickSignIn());
}

TEST(AutoPromptConditionsTest, EachConditionCanStopIt) {
    struct Case {
        const char* name;
        // Changes one thing in the row's own coordinator, settings or store, given in that order.
        std::function<void(SessionLockCoordinator&, AppSettings&, FakeCredentialStore&)> change;
    };
    const Case cases[] = {
        {"off the login page",
         [](auto& c, auto&, auto&) { c.handleWebAuthSnapshot(signedOut("/login/reset")); }},
        {"signed in", [](auto& c, auto&, auto&) { c.handleWebAuthSnapshot(signedIn("/login")); }},
        {"no saved login", [](auto&, auto&, auto& s) { s.item.reset(); }},
        {"setting off", [](auto&, auto& s, auto&) { s.setAutoPromptQuickSignIn(false); }},
        {"already attempted", [](auto& c, auto&, auto&) { c.markAutoFillAttempted(); }},
        {"failed", [](auto& c, auto&, auto&) { c.markAutoFillFailed(); }},
        {"locked", [](auto& c, auto&, auto&) { c.lockManually(); }},
    };
    for (const Case& c : cases) {
        MemoryKeyValueStore caseDefaults;
        AppSettings caseSettings{caseDefaults};
        FakeCredentialStore caseStore;
        caseStore.storeLogin("ada@example.com", "pw");
        SessionLockCoordinator session{caseSettings, caseStore};
        session.handleWebAuthSnapshot(signedOut("/login"));
        // Checked before the change, so that the false below can only come from the one condition
        // that the row alters.
        ASSERT_TRUE(session.shouldAutoPromptQuickSignIn()) << c.name;
        c.change(session, caseSettings, caseStore);
        EXPECT_FALSE(session.shouldAutoPromptQuickSignIn()) << c.name;
    }
}

TEST_F(AutoPromptTest, SessionsEndedOnPurposeAreNotPromptedButKeepTheButton) {
    // Reasons are compared whole and without letter case: MANUAL stops the prompt like manual, but
    // the version with a trailing space does not count as the same. An empty or unlisted reason
    // such as expired lets the prompt through.
    const std::pair<const char*, bool> reasons[] = {
        {"manual", false},
        {"MANUAL", false},
        {"Password_Changed", false},
        {"password_reset", false},
        {"user_suspended", false},
        {"USER_ENDED", false},
        {"mfa_reset", false},
        {"session_revoked", false},
        {"Registration_Cancelled", false},
        {"", true},
        {"expired", true},
        {"manual ", true},
    };
    for (const auto& [reason, prompts] : reasons) {
        // Leaving the login page first makes each /login a new arrival with its own reason.
        coordinator.handleWebAuthSnapshot(signedOut("/dashboard"));
        coordinator.handleWebAuthSnapshot(signedOut("/login", reason));
        EXPECT_EQ(coordinator.shouldAutoPromptQuickSignIn(), prompts) << reason;
        // The reason stops only the automatic prompt; the user can still start quick sign-in with
        // the button.
        EXPECT_TRUE(coordinator.shouldShowQuickSignInButton()) << reason;
    }
}

TEST_F(AutoPromptTest, AnAttemptOrFailureLastsForTheLoginVisit) {
    // Both marks run through the same steps by way of member function pointers. Each round ends on
    // a new login visit, which gives the next one the same start.
    for (auto mark : {&SessionLockCoordinator::markAutoFillAttempted,
                      &SessionLockCoordinator::markAutoFillFailed}) {
        (coordinator.*mark)();
        // Another spelling of the login path is still the login route, so the visit goes on and
        // the mark holds.
        coordinator.handleWebAuthSnapshot(signedOut("/LOGIN/"));
        EXPECT_FALSE(coordinator.shouldAutoPromptQuickSignIn());

        // Leaving the login route clears both marks, and coming back then makes the prompt due
        // again.
        coordinator.handleWebAuthSnapshot(signedOut("/forgot-password"));
        EXPECT_FALSE(coordinator.autoFillAttemptedThisLoginVisit());
        EXPECT_FALSE(coordinator.autoFillFailedThisLoginVisit());
        coordinator.handleWebAuthSnapshot(signedOut("/login"));
        EXPECT_TRUE(coordinator.shouldAutoPromptQuickSignIn());
    }
}

}  // namespace
}  // namespace quendra
