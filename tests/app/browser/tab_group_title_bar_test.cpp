// A tab group's title bar on a real display: it holds the selected tab's toolbar, follows
// the selection, shows the window's title where the toolbar is hidden, and gives each
// toolbar back to its tab when the tab leaves for another window or closes. The pane keys
// lead the focus between that toolbar, the page and the notepad.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/browser/browser_windows.hpp"
#include "core/configuration/key_value_store.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/main_context.hpp"

namespace quendra {
namespace {

class TabGroupTitleBarTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const auto& controller : windows_.all()) controller->close();
        test::drainMainContext();
    }

    std::shared_ptr<BrowserWindowController> makeTab() {
        BrowserWindowController::Options options{
            std::nullopt,     std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            windows_.empty(), false,
            std::nullopt,     false};
        auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        windows_.add(controller);
        return controller;
    }

    // Whether the tab's toolbar is shown in its window's title bar.
    static bool inTitleBar(BrowserWindowController& tab) {
        Gtk::Widget* titleBar = tab.tabGroup()->get_titlebar();
        return tab.toolbar()->is_ancestor(*titleBar) && tab.toolbar()->get_mapped();
    }

    // Which of the tab's parts holds its window's focus.
    static std::string focusedPart(BrowserWindowController& tab) {
        Gtk::Widget* focus = tab.tabGroup()->get_focus();
        if (!focus) return "nothing";
        const std::pair<const char*, Gtk::Widget*> parts[] = {
            {"toolbar", tab.toolbar()},
            {"page", &tab.webView().widget()},
            {"notepad", &tab.meetingDrawer()},
            {"lock cover", &tab.lockOverlay()},
            {"tabs", &tab.tabGroup()->tabBar()}};
        for (const auto& [name, part] : parts) {
            if (focus == part || focus->is_ancestor(*part)) return name;
        }
        return G_OBJECT_TYPE_NAME(focus->gobj());
    }

    static bool showsTitleText(TabGroupWindow& window, const Glib::ustring& text) {
        return test::findDescendant<Gtk::Label>(*window.get_titlebar(), [&](Gtk::Label& label) {
                   return label.get_mapped() && label.get_text() == text;
               }) != nullptr;
    }

    Glib::RefPtr<Gtk::Application> application_ = test::registeredApplication();
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    BrowserWindows windows_{application_, settings_};
};

TEST_F(TabGroupTitleBarTest, TheSelectedTabsToolbarIsTheTitleBarAndGoesWithTheTab) {
    auto first = makeTab();
    windows_.showInNewGroup(first);
    TabGroupWindow& window = *first->tabGroup();
    ASSERT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*first); }));
    EXPECT_FALSE(first->toolbar()->is_ancestor(first->rootWidget()));

    auto second = makeTab();
    windows_.showBeside(*first, second);
    ASSERT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*second); }));
    EXPECT_FALSE(first->toolbar()->get_mapped()) << "one toolbar at a time";
    first->present();
    EXPECT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*first); }));

    // Hidden from the View menu: the window's title takes its place.
    first->setToolbarVisible(false);
    EXPECT_TRUE(
        test::runMainContextUntil([&] { return showsTitleText(window, window.get_title()); }));
    first->setToolbarVisible(true);
    EXPECT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*first); }));

    // A tab moved to a window of its own takes its toolbar there.
    auto third = makeTab();
    windows_.showInNewGroup(third);
    second->moveToGroup(*third->tabGroup());
    second->present();
    EXPECT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*second); }));
    EXPECT_EQ(second->tabGroup(), third->tabGroup());

    // Closed, a tab has its toolbar back, and the others keep theirs.
    first->close();
    test::drainMainContext();
    EXPECT_TRUE(first->toolbar()->is_ancestor(first->rootWidget()));
    EXPECT_TRUE(test::runMainContextUntil([&] { return inTitleBar(*second); }));
}

TEST_F(TabGroupTitleBarTest, ThePaneKeysLeadOutOfThePageRoundTheToolbarAndTheNotepad) {
    using Direction = PaneCycle::Direction;
    auto tab = makeTab();
    windows_.showInNewGroup(tab);
    tab->setMeetingDrawerOpen(true, false);
    ASSERT_TRUE(test::runMainContextUntil([&] {
        return inTitleBar(*tab) && tab->meetingDrawer().get_mapped();
    }));
    ASSERT_TRUE(tab->webView().widget().grab_focus());
    ASSERT_EQ(focusedPart(*tab), "page");

    const std::pair<Direction, const char*> steps[] = {
        {Direction::forward, "notepad"},  {Direction::forward, "toolbar"},
        {Direction::forward, "page"},     {Direction::backward, "toolbar"},
        {Direction::backward, "notepad"}, {Direction::backward, "page"}};
    for (const auto& [direction, part] : steps) {
        tab->focusAdjacentPane(direction);
        EXPECT_EQ(focusedPart(*tab), part);
    }

    // A second tab brings the row of tabs between the toolbar and the page.
    auto second = makeTab();
    windows_.showBeside(*tab, second);
    tab->present();
    ASSERT_TRUE(test::runMainContextUntil(
        [&] { return inTitleBar(*tab) && tab->tabGroup()->tabBar().get_mapped(); }));
    ASSERT_TRUE(tab->webView().widget().grab_focus());
    tab->focusAdjacentPane(Direction::backward);
    EXPECT_EQ(focusedPart(*tab), "tabs");
    tab->focusAdjacentPane(Direction::backward);
    EXPECT_EQ(focusedPart(*tab), "toolbar");
    second->close();
    test::drainMainContext();

    // Locked, the cover stands for the page and the notepad under it.
    tab->setLocked(true, BiometryKind::passcodeOnly, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(test::runMainContextUntil([&] { return tab->lockOverlay().get_mapped(); }));
    for (const auto* part : {"toolbar", "lock cover", "toolbar", "lock cover"}) {
        tab->focusAdjacentPane(Direction::forward);
        EXPECT_EQ(focusedPart(*tab), part);
    }
}

}  // namespace
}  // namespace quendra
