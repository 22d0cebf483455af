#pragma once

#include <gtkmm.h>

#include "app/browser/web_engine_view.hpp"

namespace quendra {

// The panels a page may open: script alerts, confirmations and prompts, the file chooser,
// and the question whether a site may use the camera or microphone. Each is modal on
// `parent`, or on the whole application when there is no window.
struct PageDialogs {
    PageDialogs() = delete;

    static void runScriptDialog(Gtk::Window* parent, const ScriptDialogRequest& request,
                                ScriptDialogAnswer answer);
    static void runOpenPanel(Gtk::Window* parent, const OpenPanelRequest& request,
                             OpenPanelAnswer answer);
    static void askMediaPermission(Gtk::Window* parent, const MediaPermissionRequest& request,
                                   MediaPermissionAnswer answer);
};

}  // namespace quendra
