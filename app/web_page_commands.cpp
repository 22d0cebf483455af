/*
 * Wraps the web view's find, print and zoom calls for the window's page commands. Find keeps its
 * state in the view's own find controller, while print keeps the last accepted settings in a
 * static shared by all views.
 */
#include "app/web_page_commands.hpp"

#include <cstring>

namespace quendra::WebPageCommands {
namespace {

constexpr const char* clearSelectionScript =
    "window.getSelection && window.getSelection().removeAllRanges();";
constexpr double printMarginPoints = 36;

// Returns a reference to the static pointer itself, so print can put a new settings object in its
// place. The static owns one reference to whatever it points at.
GtkPrintSettings*& sharedPrintSettings() {
    static GtkPrintSettings* settings = gtk_print_settings_new();
    return settings;
}

}  // namespace

void find(WebKitWebView* view, const std::string& query, bool backwards) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(view);
    const char* current = webkit_find_controller_get_search_text(finder);
    // The controller's last search text tells a repeat from a new search. The text is null before
    // the first search, so that is checked before comparing.
    if (current && query == current) {
        backwards ? webkit_find_controller_search_previous(finder)
                  : webkit_find_controller_search_next(finder);
        return;
    }
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    // G_MAXUINT puts no practical limit on the number of matches.
    webkit_find_controller_search(finder, query.c_str(), options, G_MAXUINT);
}

void clearSelection(WebKitWebView* view) {
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view));
    // A length of -1 means the script is null-terminated. No callback is given, so the call does
    // not wait and any script error goes unnoticed.
    webkit_web_view_evaluate_javascript(view, clearSelectionScript, -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void print(WebKitWebView* view, Gtk::Window* parent) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    // The dialog works on a copy, so choices made in a cancelled dialog do not reach the shared
    // settings.
    GtkPrintSettings* settings = gtk_print_settings_copy(sharedPrintSettings());
    webkit_print_operation_set_print_settings(operation, settings);
    // The operation holds its own reference, so the local one is released at once; the page setup
    // is treated the same way.
    g_object_unref(settings);
    GtkPageSetup* pageSetup = gtk_page_setup_new();
    gtk_page_setup_set_top_margin(pageSetup, printMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(pageSetup, printMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(pageSetup, printMarginPoints, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(pageSetup, printMarginPoints, GTK_UNIT_POINTS);
    webkit_print_operation_set_page_setup(operation, pageSetup);
    g_object_unref(pageSetup);
    // Blocks until the dialog is closed; a null parent opens it without a window to belong to.
    const auto response =
        webkit_print_operation_run_dialog(operation, parent ? parent->gobj() : nullptr);
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // The old object is released before the pointer is overwritten, otherwise every print
        // would leak one.
        g_object_unref(sharedPrintSettings());
        sharedPrintSettings() =
            gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation));
    }
    g_object_unref(operation);
}

double zoomLevel(WebKitWebView* view) {
    return webkit_web_view_get_zoom_level(view);
}
void setZoomLevel(WebKitWebView* view, double level) {
    webkit_web_view_set_zoom_level(view, level);
}

}  // namespace quendra::WebPageCommands
