/*
 * Keeps the main menu as one table of menus, sections and items, and turns it into the
 * application's menu bar and key bindings. The table is built on the first call of menus() and
 * shared from then on. install() walks it level by level, making a Gio menu for each level and
 * binding an item's keys as it passes, so a key changed in the table reaches its action without
 * further edits here.
 */
#include "app/application/main_menu.hpp"

#include "core/configuration/app_config.hpp"
#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

// The chords that texts also name come from where those texts read them.
std::vector<std::string> keysOf(const DesktopWords::Shortcut& shortcut) {
    // The accelerator is copied into an owned string, and the list always holds exactly one key.
    // An item with several keys writes its list out in the table.
    return {std::string(shortcut.accelerator)};
}

}  // namespace

const std::vector<MainMenu::Menu>& MainMenu::menus() {
    const std::string appName(AppConfig::appName);
    // The braces nest as menu, list of sections, section, item, and an item is its title, action
    // name and keys. An empty key list means the command is reached from the menu alone.
    static const std::vector<Menu> table{
        {appName,
         {{{"About " + appName, "about", {}}, {"Check for Updates", "check-for-updates", {}}},
          {{"Settings\u2026", "openSettings", keysOf(DesktopWords::settingsShortcut)},
           // Ctrl+Alt+L locks the whole screen on many desktops.
           {"Lock " + appName, "lockNow", keysOf(DesktopWords::lockShortcut)}},
          {{"Hide " + appName, "hide", {"<Primary>h"}}},
          {{"Quit " + appName, "quit", {"<Primary>q"}}}}},
        {"File",
         {{{"New Tab", "new-tab", {"<Primary>t"}}, {"New Window", "new-window", {"<Primary>n"}}},
          {{"Close Tab", "close-tab", {"<Primary>w"}}},
          {{"Print\u2026", "print", {"<Primary>p"}},
           // Ctrl+Alt+L locks the screen on many desktops.
           {"Open Downloads Folder", "open-downloads-folder", {"<Primary><Shift>y"}}}}},
        {"Edit",
         {{{"Undo", "undo", {"<Primary>z"}}, {"Redo", "redo", {"<Primary><Shift>z"}}},
          {{"Cut", "cut", {"<Primary>x"}},
           {"Copy", "copy", {"<Primary>c"}},
           {"Paste", "paste", {"<Primary>v"}},
           {"Paste and Match Style", "paste-as-plain-text", {"<Primary><Alt><Shift>v"}},
           {"Select All", "select-all", {"<Primary>a"}}},
          {{"Find\u2026", "find", {"<Primary>f"}}}}},
        {"View",
         {{{"Reload Page", "reload", keysOf(DesktopWords::reloadShortcut)},
           {"Hard Reload", "hard-reload", {"<Primary><Shift>r"}}},
          {{"Back", "go-back", {"<Primary>bracketleft"}},
           {"Forward", "go-forward", {"<Primary>bracketright"}}},
          {{"Actual Size", "actual-size", {"<Primary>0"}},
           {"Zoom In", "zoom-in", {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}},
           {"Zoom Out", "zoom-out", {"<Primary>minus", "<Primary>KP_Subtract"}}},
          {{"Toggle Navigation Bar", "toggle-toolbar", {}},
           {"Enter Full Screen", "toggle-full-screen", {"F11"}}}}},
        {"Meeting",
         {{{"Show / Hide Meeting Notepad", "toggleMeetingDrawer",
            keysOf(DesktopWords::meetingDrawerShortcut)},
           {"Start / Stop Recording", "toggleMeetingRecording", {"<Primary><Alt><Shift>r"}},
           {"Pause / Resume Recording", "toggleMeetingPause", {"<Primary><Shift>p"}}},
          {{"Copy Notes & Transcript", "copyMeetingNotes", {}},
           {"Save Transcript (.vtt)", "exportMeetingVtt", {}},
           {"Save Notes & Transcript (.md)", "exportMeetingMd", {}}}}},
        {"Window",
         {{{"Minimize", "minimize", {"<Primary>m"}}, {"Zoom", "zoom-window", {}}},
          {{"Show Previous Tab", "show-previous-tab", {}},
           {"Show Next Tab", "show-next-tab", {}},
           {"Merge All Windows", "merge-all-windows", {}}},
          // Tab inside the page stays in the page: these keys lead out of it, and round the
          // window's toolbar, page and notepad.
          {{"Next Pane", "focus-next-pane", {"F6"}},
           {"Previous Pane", "focus-previous-pane", {"<Shift>F6"}}},
          {{"Bring All to Front", "bring-all-to-front", {}}}}},
        {"Help",
         {{{"Keyboard Shortcuts", "keyboard-shortcuts", {"<Primary>question"}}},
          {{"Copy Current Page Link", "copy-link", {}},
           {"Open Current Page in Browser", "open-in-browser", {}}},
          {{"Clear Website Cache & Reload", "clear-website-cache", {}}}}},
    };
    // The table is static, so this reference stays valid after the call and callers may keep it
    // without copying.
    return table;
}

void MainMenu::install(Gtk::Application& application) {
    auto bar = Gio::Menu::create();
    for (const auto& menu : menus()) {
        auto submenu = Gio::Menu::create();
        for (const auto& section : menu.sections) {
            auto items = Gio::Menu::create();
            for (const auto& item : section) {
                // The table holds bare action names, while menus and key bindings look them up in
                // the application's scope: "new-tab" becomes "app.new-tab". The name must equal
                // that of an action added to the application, or the item stays disabled.
                items->append(item.title, "app." + item.action);
                if (!item.accels.empty()) {
                    // This call replaces all keys of the action, so they are passed together; Zoom
                    // In gets its three in one list. Were an action listed twice with different
                    // keys, the later item's keys would win.
                    application.set_accels_for_action(
                        "app." + item.action,
                        std::vector<Glib::ustring>(item.accels.begin(), item.accels.end()));
                }
            }
            // Appended without a heading, so the table's grouping shows only as a divider between
            // sections.
            submenu->append_section(items);
        }
        bar->append_submenu(menu.title, submenu);
    }
    // Set last, when the whole model is filled. The application must already be registered and be
    // the primary instance for GTK to accept a menu bar.
    application.set_menubar(bar);
}

}  // namespace quendra
