#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>

#include "app/application/about_window.hpp"
#include "app/application/keyboard_shortcuts_window.hpp"
#include "app/browser/browser_windows.hpp"
#include "app/browser/standard_commands.hpp"
#include "core/configuration/app_settings.hpp"

namespace quendra {

// The main menu and its commands, each an application action. Commands that act on a
// window act on the active one and do nothing without it.
class ApplicationCommands {
  public:
    // The commands that other parts of the application carry out.
    struct Hooks {
        std::function<void()> newTab;
        std::function<void()> newWindow;
        std::function<void()> checkForUpdates;
        std::function<void()> lockNow;
        std::function<void()> openSettings;
        std::function<void(BrowserWindowController&)> toggleMeetingDrawer;
        // The toolbar was shown or hidden from the menu.
        std::function<void()> toolbarToggled;
    };

    ApplicationCommands(Glib::RefPtr<Gtk::Application> application, BrowserWindows& windows,
                        AppSettings& settings, Hooks hooks);

    // Adds every command as an action and installs the menu.
    void install();
    void showAbout();
    void showKeyboardShortcuts();
    void openDownloadsFolder();
    void clearWebsiteCache();
    // While the app is locked, no command shows, copies, prints, saves or sends the page's
    // or the meeting's content: from the menu, a shortcut or the desktop alike.
    void setContentCommandsEnabled(bool enabled);

  private:
    void add(const char* name, std::function<void()> command);
    void addWindowCommands();
    void onActiveWindow(const char* name, void (BrowserWindowController::*command)());
    void withFocusedWindow(const std::function<void(Gtk::Window&)>& command);
    void editInFocusedWindow(EditingCommand command);
    void toggleToolbar();
    void closeKeyWindow();
    void hideApplication();
    void bringAllToFront();

    Glib::RefPtr<Gtk::Application> application_;
    BrowserWindows& windows_;
    AppSettings& settings_;
    Hooks hooks_;
    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<KeyboardShortcutsWindow> shortcutsWindow_;
    // Lets the cache's asynchronous clearing know the commands are still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quendra
