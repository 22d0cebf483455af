/*
 * Registers the application's menu commands as named GTK actions and carries out those that need
 * no other service. `install` binds each name to a hook from the owner, to a method here, or to a
 * `BrowserWindowController` method. Commands reach a window by two routes: page commands go
 * through `windows_.withActive`, while window and editing commands start from the GTK
 * application's own active window, which may be a dialog. `AppDelegate::launch` installs the
 * commands before the lock is applied, because the lock then looks the actions up by name to
 * switch them off.
 */
#include "app/application/application_commands.hpp"

#include <filesystem>
#include <utility>

#include "app/application/main_menu.hpp"
#include "app/base/desktop_launcher.hpp"
#include "app/browser/download_manager.hpp"

namespace quendra {

// `AppDelegate` declares its windows and settings before its commands, so both are built earlier
// and destroyed later than this object. The hooks may capture collaborators, as they run only when
// a command does.
ApplicationCommands::ApplicationCommands(Glib::RefPtr<Gtk::Application> application,
                                         BrowserWindows& windows, AppSettings& settings,
                                         Hooks hooks)
    : application_(std::move(application)),
      windows_(windows),
      settings_(settings),
      hooks_(std::move(hooks)) {}

// An action added to the application is addressed with the `app.` prefix, so "print" is
// `app.print` to menus and accelerators. Renaming one here breaks whatever refers to it by name,
// including the list in `setContentCommandsEnabled`.
void ApplicationCommands::install() {
    add("about", [this] { showAbout(); });
    add("check-for-updates", hooks_.checkForUpdates);
    add("hide", [this] { hideApplication(); });
    add("quit", [this] { application_->quit(); });
    add("new-tab", hooks_.newTab);
    add("new-window", hooks_.newWindow);
    add("close-tab", [this] { closeKeyWindow(); });
    onActiveWindow("print", &BrowserWindowController::printCurrentPage);
    add("open-downloads-folder", [this] { openDownloadsFolder(); });
    const std::pair<const char*, EditingCommand> editing[] = {
        {"undo", EditingCommand::undo},
        {"redo", EditingCommand::redo},
        {"cut", EditingCommand::cut},
        {"copy", EditingCommand::copy},
        {"paste", EditingCommand::paste},
        {"paste-as-plain-text", EditingCommand::pasteAsPlainText},
        {"select-all", EditingCommand::selectAll}};
    for (const auto& [name, command] : editing) {
        // The command is copied into the lambda because the table is local and gone by the time
        // the action runs.
        add(name, [this, command = command] { editInFocusedWindow(command); });
    }
    onActiveWindow("find", &BrowserWindowController::showFindBar);
    add("reload", [this] {
        windows_.withActive([](BrowserWindowController& window) { window.reloadPage(false); });
    });
    add("hard-reload", [this] {
        windows_.withActive([](BrowserWindowController& window) { window.reloadPage(true); });
    });
    onActiveWindow("go-back", &BrowserWindowController::goBack);
    onActiveWindow("go-forward", &BrowserWindowController::goForward);
    onActiveWindow("actual-size", &BrowserWindowController::resetZoom);
    onActiveWindow("zoom-in", &BrowserWindowController::zoomIn);
    onActiveWindow("zoom-out", &BrowserWindowController::zoomOut);
    add("toggle-toolbar", [this] { toggleToolbar(); });
    addWindowCommands();
    onActiveWindow("copy-link", &BrowserWindowController::copyCurrentURL);
    onActiveWindow("open-in-browser", &BrowserWindowController::openCurrentURLInBrowser);
    add("clear-website-cache", [this] { clearWebsiteCache(); });
    add("keyboard-shortcuts", [this] { showKeyboardShortcuts(); });
    add("lockNow", hooks_.lockNow);
    // This hook takes a window, unlike the others, so it is run through the active one.
    add("toggleMeetingDrawer", [this] { windows_.withActive(hooks_.toggleMeetingDrawer); });
    add("openSettings", hooks_.openSettings);
    MainMenu::install(*application_);
}

void ApplicationCommands::addWindowCommands() {
    add("toggle-full-screen", [this] { withFocusedWindow(StandardCommands::toggleFullScreen); });
    add("minimize",
        [this] { withFocusedWindow([](Gtk::Window& window) { window.minimize(); }); });
    add("zoom-window", [this] { withFocusedWindow(StandardCommands::toggleMaximized); });
    add("show-previous-tab", [this] {
        windows_.withActive([](BrowserWindowController& window) {
            // A window can be without a tab group, and the command then does nothing.
            if (window.tabGroup()) window.tabGroup()->selectPreviousPage();
        });
    });
    add("show-next-tab", [this] {
        windows_.withActive([](BrowserWindowController& window) {
            if (window.tabGroup()) window.tabGroup()->selectNextPage();
        });
    });
    for (const auto& [name, direction] :
         {std::pair{"focus-next-pane", PaneCycle::Direction::forward},
          std::pair{"focus-previous-pane", PaneCycle::Direction::backward}}) {
        add(name, [this, direction = direction] {
            windows_.withActive([direction](BrowserWindowController& window) {
                // Not into a window behind the settings or a dialog that has the keys.
                if (window.isKey()) window.focusAdjacentPane(direction);
            });
        });
    }
    add("merge-all-windows", [this] { windows_.mergeIntoActiveGroup(); });
    add("bring-all-to-front", [this] { bringAllToFront(); });
}

// The lock calls this with the opposite of its state: locked gives `enabled` false, which greys
// out these names. Nothing is remembered here, so an action registered after the call keeps its
// own state.
void ApplicationCommands::setContentCommandsEnabled(bool enabled) {
    for (const char* name : {"print", "find", "copy-link", "open-in-browser", "toggleMeetingDrawer",
                             "copyMeetingNotes", "exportMeetingVtt", "exportMeetingMd"}) {
        // A name with no registered action looks up as null, and the cast passes null on, so it is
        // skipped.
        if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(
                application_->lookup_action(name))) {
            action->set_enabled(enabled);
        }
    }
}

void ApplicationCommands::add(const char* name, std::function<void()> command) {
    application_->add_action(name, std::move(command));
}

void ApplicationCommands::onActiveWindow(const char* name,
                                         void (BrowserWindowController::*command)()) {
    add(name, [this, command] {
        windows_.withActive([command](BrowserWindowController& window) { (window.*command)(); });
    });
}

// Does nothing when GTK reports no active window.
void ApplicationCommands::withFocusedWindow(const std::function<void(Gtk::Window&)>& command) {
    if (Gtk::Window* window = application_->get_active_window()) command(*window);
}

void ApplicationCommands::showAbout() {
    // Built on first use and kept, since closing the About window only hides it.
    if (!aboutWindow_) aboutWindow_ = std::make_unique<AboutWindow>();
    aboutWindow_->present(application_, application_->get_active_window());
}

void ApplicationCommands::showKeyboardShortcuts() {
    if (!shortcutsWindow_) {
        shortcutsWindow_ = std::make_unique<KeyboardShortcutsWindow>(MainMenu::menus());
    }
    shortcutsWindow_->present(application_, application_->get_active_window());
}

void ApplicationCommands::toggleToolbar() {
    const bool shown = !settings_.showToolbar();
    // The setting is stored and the open windows follow before the hook runs, so whatever the hook
    // refreshes sees the new value.
    settings_.setShowToolbar(shown);
    for (const auto& window : windows_.all()) window->setToolbarVisible(shown);
    if (hooks_.toolbarToggled) hooks_.toolbarToggled();
}

void ApplicationCommands::openDownloadsFolder() {
    const auto folder = DownloadManager::userDownloadsDirectory();
    std::error_code error;
    // With an error code the call does not throw: an existing folder is no error, and after a
    // failure opening is still tried.
    std::filesystem::create_directories(folder, error);
    // The file object builds the URI so that special characters are escaped, a space becoming
    // `%20`.
    DesktopLauncher::openURI(Gio::File::create_for_path(folder.string())->get_uri());
}

void ApplicationCommands::clearWebsiteCache() {
    // Clearing finishes later, perhaps after this object is gone, so the callback tests the weak
    // pointer before touching `this`. The window reloaded is the one active at completion, not at
    // the request.
    WebEngineView::clearWebsiteCaches(
        WebViewConfiguration::makeDefault(), [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            windows_.withActive([](BrowserWindowController& window) {
                window.reloadPage(true);
                window.downloadToast().present(DownloadNotice::info("Website cache cleared"));
            });
        });
}

// The page is passed on only when its window is the focused one. With a dialog in front of a
// browser window the two differ, `page` is null, and the edit cannot land in the page behind.
void ApplicationCommands::editInFocusedWindow(EditingCommand command) {
    Gtk::Window* window = application_->get_active_window();
    if (!window) return;
    auto active = windows_.active();
    WebEngineView* page = active && active->window() == window ? &active->webView() : nullptr;
    StandardCommands::edit(*window, page, command);
}

// A browser window that has the keys closes through its controller; otherwise the focused window,
// such as a dialog, is closed directly.
void ApplicationCommands::closeKeyWindow() {
    auto active = windows_.active();
    if (active && active->isKey()) {
        active->close();
    } else if (Gtk::Window* window = application_->get_active_window()) {
        window->close();
    }
}

void ApplicationCommands::hideApplication() {
    for (Gtk::Window* window : application_->get_windows()) window->minimize();
}

void ApplicationCommands::bringAllToFront() {
    for (Gtk::Window* window : application_->get_windows()) {
        // Presenting a hidden window would show it again, so windows closed by hiding are left
        // out.
        if (window->get_visible()) window->present();
    }
}

}  // namespace quendra
