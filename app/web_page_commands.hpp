#pragma once

#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <string>

namespace quendra {

// The browser-engine calls behind the window's page commands (find, print, zoom),
// kept together so they can move into the engine wrapper in one piece.
namespace WebPageCommands {

// Finds the query in the page, ignoring case and wrapping around; asking again for the
// same text steps to the next or previous match.
void find(WebKitWebView* view, const std::string& query, bool backwards);
// Removes the page's selection and any highlighted matches.
void clearSelection(WebKitWebView* view);
// Asks for the printer and prints with 36-point margins, remembering the choices made
// for the next print of the run.
void print(WebKitWebView* view, Gtk::Window* parent);
double zoomLevel(WebKitWebView* view);
void setZoomLevel(WebKitWebView* view, double level);

}  // namespace WebPageCommands
}  // namespace quendra
