// The Keyboard Shortcuts and About windows as the menu commands open them, on a real
// display.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application/application_commands.hpp"
#include "app/application/main_menu.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/key_value_store.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

using Key = std::pair<guint, GdkModifierType>;

// Comparing parsed pairs instead of text makes "<Ctrl>p" equal to "<Control>p".
Key parsed(const std::string& accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    // EXPECT, because ASSERT needs a function returning void. A text that does not parse fails the
    // test but still returns a pair, with key 0.
    EXPECT_TRUE(gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers)) << accelerator;
    return {key, modifiers};
}

// A shortcut shows its keys as accelerators separated by spaces.
std::set<Key> keysShown(const std::string& accelerators) {
    // A set, so neither the order of the keys nor a repeat matters: "<Control>plus <Control>equal"
    // gives two keys, and an empty text gives none.
    std::set<Key> keys;
    std::istringstream words(accelerators);
    for (std::string word; words >> word;) keys.insert(parsed(word));
    return keys;
}

// The menu and item titles of the menu item that runs `detailedAction`.
std::optional<std::pair<std::string, std::string>> menuItemFor(const std::string& detailedAction) {
    for (const auto& menu : MainMenu::menus()) {
        for (const auto& section : menu.sections) {
            for (const auto& item : section) {
                // Menu items hold the bare action name, while the application lists it with its
                // prefix: "print" here matches "app.print".
                if ("app." + item.action == detailedAction)
                    return std::pair(menu.title, item.title);
            }
        }
    }
    return std::nullopt;
}

class HelpWindowsTest : public ::testing::Test {
  protected:
    // Both tests activate actions by name, so the commands go in before either body runs.
    void SetUp() override { commands_.install(); }

    void TearDown() override {
        // get_windows() returns a vector of its own, so a window leaving the application as it
        // closes does not disturb the loop.
        for (Gtk::Window* window : application_->get_windows()) window->close();
        // Lets work queued by the closing run while the fixture's members still exist; they are
        // destroyed after TearDown().
        test::drainMainContext();
    }

    // The shown application window of type T, once the action has opened it.
    template <typename T>
    T* shownWindow(const std::function<bool(Gtk::Window&)>& isOne) {
        T* found = nullptr;
        test::runMainContextUntil([&] {
            for (Gtk::Window* window : application_->get_windows()) {
                // A match that is not a T leaves found null, so the wait goes on. If several
                // windows match, the last one listed wins.
                if (window->get_visible() && isOne(*window)) found = dynamic_cast<T*>(window);
            }
            return found != nullptr;
        });
        return found;
    }

    // Declaration order is construction order: settings_ needs store_, windows_ needs settings_,
    // and commands_ needs them all. Destruction runs the other way, so nothing outlives what it
    // refers to.
    Glib::RefPtr<Gtk::Application> application_ = test::registeredApplication();
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    BrowserWindows windows_{application_, settings_};
    ApplicationCommands commands_{application_, windows_, settings_, {}};
};

TEST_F(HelpWindowsTest, KeyboardShortcutsListEveryKeyTheAppBindsUnderItsMenu) {
    application_->activate_action("keyboard-shortcuts");
    auto* shortcuts = shownWindow<Gtk::ShortcutsWindow>(
        [](Gtk::Window& window) { return dynamic_cast<Gtk::ShortcutsWindow*>(&window); });
    ASSERT_NE(shortcuts, nullptr) << "the action opened no Keyboard Shortcuts window";

    // (menu, item) -> keys, as the window shows them; and the groups in the order shown.
    std::map<std::pair<std::string, std::string>, std::set<Key>> shown;
    std::vector<std::string> groupOrder;
    for (auto* group : test::findDescendants<Gtk::ShortcutsGroup>(*shortcuts)) {
        groupOrder.push_back(group->property_title().get_value());
        for (auto* shortcut : test::findDescendants<Gtk::ShortcutsShortcut>(*group)) {
            // Keyed by group and title together, so the same title may appear under two menus; a
            // repeat within one group would overwrite the first and lower the count compared
            // below.
            shown[{group->property_title().get_value(), shortcut->property_title().get_value()}] =
                keysShown(shortcut->property_accelerator().get_value());
        }
    }

    const auto bound = application_->list_action_descriptions();
    // With nothing bound, the loop below would check nothing.
    ASSERT_FALSE(bound.empty());
    for (const auto& action : bound) {
        const auto item = menuItemFor(action);
        if (!item) {
            // Records the failure without leaving the test, so one run names every action that
            // lacks a menu item.
            ADD_FAILURE() << action << " has keys but no menu item";
            continue;
        }
        std::set<Key> keys;
        for (const auto& accel : application_->get_accels_for_action(action)) {
            keys.insert(parsed(accel));
        }
        const auto entry = shown.find(*item);
        // ASSERT, because the next line dereferences the entry.
        ASSERT_NE(entry, shown.end()) << item->first << " > " << item->second << " is not listed";
        EXPECT_EQ(entry->second, keys) << item->first << " > " << item->second;
    }
    // The loop showed that each bound action is listed; equal counts then rule out extra entries.
    // With 20 actions bound, a 21st entry in the window fails here.
    EXPECT_EQ(shown.size(), bound.size()) << "the window lists keys the app does not bind";
    EXPECT_TRUE(shown.contains({"Help", "Keyboard Shortcuts"}));

    // Page after page, column after column, the menus come in the menu bar's order.
    std::vector<std::string> menuOrder;
    for (const auto& menu : MainMenu::menus()) {
        for (const auto& section : menu.sections) {
            // A menu counts once one of its items has keys. The break keeps a menu with keys in
            // two sections from being added twice, and a menu without keys is left out, as it has
            // no group to show.
            if (std::any_of(section.begin(), section.end(),
                            [](const auto& item) { return !item.accels.empty(); })) {
                menuOrder.push_back(menu.title);
                break;
            }
        }
    }
    EXPECT_EQ(groupOrder, menuOrder);
}

TEST_F(HelpWindowsTest, AboutShowsTheAppItsVersionAndBuildWithoutMacWords) {
    application_->activate_action("about");
    // Asks for a plain Gtk::Window and tells the About window by its C type, since it is a
    // libadwaita widget used here through the C API.
    auto* about = shownWindow<Gtk::Window>(
        [](Gtk::Window& window) { return ADW_IS_ABOUT_WINDOW(window.gobj()); });
    ASSERT_NE(about, nullptr) << "the action opened no About window";
    auto* window = ADW_ABOUT_WINDOW(about->gobj());

    const std::string version = adw_about_window_get_version(window);
    // Looks for the version and the build inside the text, so the wording around them is free to
    // change.
    EXPECT_NE(version.find(AppConfig::version()), std::string::npos) << version;
    EXPECT_NE(version.find(AppConfig::buildNumber()), std::string::npos) << version;
    // The std::string on the right makes this compare the characters; two C strings would compare
    // by address.
    EXPECT_EQ(adw_about_window_get_application_name(window), std::string(AppConfig::appName));
    EXPECT_EQ(adw_about_window_get_application_icon(window),
              std::string(AppConfig::bundleIdentifier()));
    const std::string comments = adw_about_window_get_comments(window);
    EXPECT_NE(comments.find(AppConfig::adviserHost()), std::string::npos) << comments;
    EXPECT_NE(adw_about_window_get_license_type(window), GTK_LICENSE_UNKNOWN);
    const std::string debugInfo = adw_about_window_get_debug_info(window);
    EXPECT_NE(debugInfo.find(AppConfig::adviserOrigin().text()), std::string::npos) << debugInfo;

    for (const std::string& text :
         {comments, debugInfo, std::string(adw_about_window_get_website(window))}) {
        // The search is case-sensitive, so "Mac" does not find "macOS" and both are listed. It
        // also matches inside longer words: "Machine" would fail.
        for (const char* macWord : {"Mac", "Apple", "macOS"}) {
            EXPECT_EQ(text.find(macWord), std::string::npos) << text;
        }
    }

    // Asked again, the same window comes forward.
    about->close();
    application_->activate_action("about");
    EXPECT_EQ(shownWindow<Gtk::Window>(
                  [](Gtk::Window& window) { return ADW_IS_ABOUT_WINDOW(window.gobj()); }),
              about);
}

}  // namespace
}  // namespace quendra
