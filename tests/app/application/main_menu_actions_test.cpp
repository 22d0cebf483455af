// The real application, started on the test's private bus and display, driven the way
// the desktop drives it: its actions over D-Bus.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <nlohmann/json.hpp>

#include "app/application/main_menu.hpp"
#include "core/meeting/meeting_pause_toggle.hpp"
#include "platform/configuration/json_file_store.hpp"
#include "tests/support/main_context.hpp"
#include "tests/support/running_app.hpp"

namespace quendra {
namespace {

using test::gapplicationAction;
using test::RunningApp;

std::optional<bool> storedShowToolbar() {
    std::ifstream file(JsonFileStore::standardPath());
    const auto stored = nlohmann::json::parse(file, nullptr, false);
    if (!stored.is_object() || !stored.contains("qd.settings.showToolbar")) return std::nullopt;
    return stored["qd.settings.showToolbar"].get<bool>();
}

TEST(MainMenuActionsTest, EveryMenuItemIsAnActionTheDesktopCanRun) {
    RunningApp app;
    ASSERT_TRUE(test::runMainContextUntil([&] { return app.ownsItsName(); }));

    const auto exported = app.exportedActions();
    for (const auto& menu : MainMenu::menus()) {
        for (const auto& section : menu.sections) {
            for (const auto& item : section)
                EXPECT_TRUE(exported.contains(item.action)) << item.title;
        }
    }

    EXPECT_EQ(gapplicationAction("toggle-toolbar"), 0);
    EXPECT_TRUE(test::runMainContextUntil([] { return storedShowToolbar() == false; }));
    EXPECT_EQ(gapplicationAction("toggle-toolbar"), 0);
    EXPECT_TRUE(test::runMainContextUntil([] { return storedShowToolbar() == true; }));

    // Closing windows never ends the app; quitting does.
    EXPECT_EQ(gapplicationAction("close-tab"), 0);
    EXPECT_EQ(gapplicationAction("new-window"), 0);
    EXPECT_TRUE(app.ownsItsName());
    EXPECT_EQ(gapplicationAction("quit"), 0);
    EXPECT_TRUE(test::runMainContextUntil([&] { return app.exited(); }));
}

// While the app is locked nothing shows, copies, prints, saves or sends what is under the
// cover, from the menu, a shortcut or the desktop; locking, quitting, the windows and the
// recording stay in reach.
TEST(MainMenuActionsTest, WhileLockedNoCommandReachesThePageOrTheMeetingsContent) {
    RunningApp app;
    ASSERT_TRUE(test::runMainContextUntil([&] { return app.ownsItsName(); }));
    const std::vector<std::string> content = {
        "print",           "find",           "copy-link",     "open-in-browser",
        "copyMeetingNotes", "exportMeetingVtt", "exportMeetingMd", "toggleMeetingDrawer"};
    const std::vector<std::string> stayInReach = {
        "lockNow", "quit", "hide", "minimize", "new-window", "toggleMeetingRecording",
        "toggleMeetingPause"};
    const auto enabled = [&](const std::string& action) {
        return app.isActionEnabled(action).value_or(false);
    };
    for (const auto& action : content) EXPECT_TRUE(enabled(action)) << action;

    EXPECT_EQ(gapplicationAction("lockNow"), 0);
    for (const auto& action : content) {
        EXPECT_TRUE(test::runMainContextUntil([&] { return !enabled(action); }))
            << action << " still runs while locked";
    }
    for (const auto& action : stayInReach) EXPECT_TRUE(enabled(action)) << action;
    EXPECT_EQ(gapplicationAction("quit"), 0);
    EXPECT_TRUE(test::runMainContextUntil([&] { return app.exited(); }));
}

// On the desktop a title ends in an ellipsis when the command asks for more before it acts
// (a dialog, a window of choices, a search field); one that acts at once, such as saving
// straight to Downloads, has none.
TEST(MainMenuActionsTest, OnlyCommandsThatAskForMoreEndInAnEllipsis) {
    const std::set<std::string> asksForMore = {"openSettings", "print", "find"};
    for (const auto& menu : MainMenu::menus()) {
        for (const auto& section : menu.sections) {
            for (const auto& item : section) {
                EXPECT_EQ(item.title.ends_with("\u2026"), asksForMore.contains(item.action))
                    << item.title;
                EXPECT_EQ(item.title.find("..."), std::string::npos) << item.title;
            }
        }
    }
}

// Asked to pause or resume with no meeting running, the app says so instead of passing
// over the command in silence.
TEST(MainMenuActionsTest, PausingWithNoMeetingRunningSaysThereIsNone) {
    RunningApp app(true);
    ASSERT_TRUE(test::runMainContextUntil([&] { return app.ownsItsName(); }));
    const std::string answer(MeetingPauseToggle::nothingRecordedMessage);
    ASSERT_EQ(app.showsText(answer), false);

    EXPECT_EQ(gapplicationAction("toggleMeetingPause"), 0);
    EXPECT_TRUE(test::runMainContextUntil([&] { return app.showsText(answer) == true; }));
    EXPECT_EQ(gapplicationAction("quit"), 0);
    EXPECT_TRUE(test::runMainContextUntil([&] { return app.exited(); }));
}

}  // namespace
}  // namespace quendra
