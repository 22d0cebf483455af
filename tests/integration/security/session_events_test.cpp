// Sleep, screen lock and wake as the desktop announces them, from stand-ins for logind and
// the screen savers that own their names on the test's private bus (which here serves as
// both the system and the session bus).

#include "platform/security/session_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bus_signal_peer.hpp"
#include "tests/support/main_context.hpp"

namespace quendra {
namespace {

using test::privateBusAddress;
using SignalPeer = test::BusSignalPeer;

// Records what SessionEvents reports as a list of words, so a test can compare both which hooks
// fired and in what order. SetUp connects the hooks and starts listening. Each test on this
// fixture then emits signals from a peer and runs the main context until heard_ has grown as far
// as expected. The hooks must be set before start(), so that no signal can arrive ahead of them.
class SessionEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no case runs without a bus.
        ASSERT_FALSE(privateBusAddress().empty());
        events_.onSleepOrLock = [this] { heard_.push_back("sleep-or-lock"); };
        events_.onWake = [this] { heard_.push_back("wake"); };
        events_.start();
    }

    SessionEvents events_{privateBusAddress(), privateBusAddress()};
    std::vector<std::string> heard_;
};

TEST_F(SessionEventsTest, LogindSleepAndResumeReachTheHooks) {
    SignalPeer logind;
    ASSERT_TRUE(logind.own("org.freedesktop.login1"));
    logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                true);
    // Waiting for the first word before sending the next signal ties each word to its own signal:
    // true gives "sleep-or-lock", false gives "wake".
    ASSERT_TRUE(test::runMainContextUntil([&] { return heard_.size() == 1; }));
    logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return heard_.size() == 2; }));
    EXPECT_EQ(heard_, (std::vector<std::string>{"sleep-or-lock", "wake"}));
}

TEST_F(SessionEventsTest, EitherScreenSaverLockingAndUnlockingReachTheHooks) {
    const struct {
        const char* name;
        const char* path;
    } savers[] = {{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
                  {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}};
    for (const auto& saver : savers) {
        // Without this the second round would start with two words already present, and its wait
        // would end at once on the first saver's results.
        heard_.clear();
        SignalPeer screenSaver;
        ASSERT_TRUE(screenSaver.own(saver.name));
        screenSaver.emit(saver.path, saver.name, "ActiveChanged", true);
        screenSaver.emit(saver.path, saver.name, "ActiveChanged", false);
        ASSERT_TRUE(test::runMainContextUntil([&] { return heard_.size() == 2; })) << saver.name;
        EXPECT_EQ(heard_, (std::vector<std::string>{"sleep-or-lock", "wake"})) << saver.name;
    }
}

TEST_F(SessionEventsTest, APeerThatDoesNotOwnTheNameIsNotBelieved) {
    SignalPeer logind;
    ASSERT_TRUE(logind.own("org.freedesktop.login1"));
    SignalPeer impostor;
    // An impostor that never reached the bus would be ignored for the wrong reason, and the test
    // would prove nothing.
    ASSERT_TRUE(impostor.connected());
    impostor.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                  true);
    // No peer in this test owns this name, so the case of an absent owner is covered too.
    impostor.emit("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", true);
    // The real service's signal, sent after the impostor's, marks when those were handled.
    logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return !heard_.empty(); }));
    // The wait ends at the first word; draining lets anything still pending join the list before
    // it is compared.
    test::drainMainContext();
    // The impostor sends only true and logind only false, so a believed forgery would show up as
    // "sleep-or-lock".
    EXPECT_EQ(heard_, std::vector<std::string>{"wake"});
}

TEST(SessionEventsWithoutBusesTest, UnreachableBusesAreSkipped) {
    SessionEvents events("unix:path=/nonexistent/quendra-system-bus",
                         "unix:path=/nonexistent/quendra-session");
    int heard = 0;
    events.onSleepOrLock = [&] { ++heard; };
    events.start();
    // Gives a stray callback its chance to run before the count is checked.
    test::drainMainContext();
    EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace quendra
