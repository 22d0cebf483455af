/*
 * Routes editing commands by keyboard focus and switches window states. A focused page gets the
 * command itself; another focused widget gets the matching GTK action by name. The two toggles
 * read the window's current state and ask for the opposite.
 */
#include "app/browser/standard_commands.hpp"

namespace quendra::StandardCommands {
namespace {

// The text widgets' own actions for each editing command.
const char* textWidgetAction(EditingCommand command) {
    switch (command) {
        case EditingCommand::undo:
            return "text.undo";
        case EditingCommand::redo:
            return "text.redo";
        case EditingCommand::cut:
            return "clipboard.cut";
        case EditingCommand::copy:
            return "clipboard.copy";
        case EditingCommand::paste:
        // Both pastes share one action here, while a page receives the command itself and can tell
        // them apart.
        case EditingCommand::pasteAsPlainText:
            return "clipboard.paste";
        case EditingCommand::selectAll:
            return "selection.select-all";
    }
    return "clipboard.copy";
}

}  // namespace

void edit(Gtk::Window& window, WebEngineView* page, EditingCommand command) {
    Gtk::Widget* focus = window.get_focus();
    if (!focus) return;
    // The focus may sit on the page's widget or on one inside it.
    if (page && (focus == &page->widget() || focus->is_ancestor(page->widget()))) {
        page->executeEditingCommand(command);
    } else {
        // The action is looked up from the focused widget upwards; where none is found, as on a
        // plain button, nothing happens.
        gtk_widget_activate_action(focus->gobj(), textWidgetAction(command), nullptr);
    }
}

void toggleFullScreen(Gtk::Window& window) {
    window.is_fullscreen() ? window.unfullscreen() : window.fullscreen();
}

void toggleMaximized(Gtk::Window& window) {
    window.is_maximized() ? window.unmaximize() : window.maximize();
}

}  // namespace quendra::StandardCommands
