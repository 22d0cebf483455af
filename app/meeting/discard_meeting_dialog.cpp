/*
 * Builds an Adwaita message dialog with two responses, hangs the caller's function on its response
 * signal and returns at once, so the answer arrives later from the main loop.
 */
#include "app/meeting/discard_meeting_dialog.hpp"

#include <adwaita.h>

namespace quendra {

void DiscardMeetingDialog::ask(Gtk::Window* parent, std::function<void()> discard) {
    GtkWidget* dialog =
        adw_message_dialog_new(parent ? parent->gobj() : nullptr, headingText, bodyText);
    auto* message = ADW_MESSAGE_DIALOG(dialog);
    adw_message_dialog_add_responses(message, "cancel", "_Cancel", "discard", "_Discard", nullptr);
    adw_message_dialog_set_response_appearance(message, "discard", ADW_RESPONSE_DESTRUCTIVE);
    adw_message_dialog_set_default_response(message, "cancel");
    adw_message_dialog_set_close_response(message, "cancel");
    // The function is moved to the heap because it must outlive this call. It belongs to the
    // signal connection, whose destroy notifier deletes it after either answer.
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
            const auto& confirmed = *static_cast<std::function<void()>*>(data);
            if (g_strcmp0(response, "discard") == 0 && confirmed) confirmed();
        }),
        new std::function<void()>(std::move(discard)),
        +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace quendra
