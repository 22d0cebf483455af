/*
 * Opens native dialogs for a page and reports each outcome through the answer callback it was
 * given. The functions return as soon as the dialog is shown, so the answer arrives later from a
 * response signal. Script dialogs and permission questions share messageDialog, which builds the
 * window, and onResponse, which reduces the response to a bool. The file panel uses the native
 * chooser and manages its own lifetime.
 */
#include "app/browser/page_dialogs.hpp"

#include <adwaita.h>

#include <memory>
#include <string>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// Internal response ids, not button texts: onResponse compares against okResponse, so "Allow"
// still reports "ok".
constexpr const char* okResponse = "ok";
constexpr const char* cancelResponse = "cancel";

// An application-titled message dialog with "OK" and, when asked, "Cancel". `onResponse`
// gets true for "OK"; closing the dialog any other way counts as "Cancel".
AdwMessageDialog* messageDialog(Gtk::Window* parent, const std::string& body, bool withCancel,
                                const char* okLabel = "OK", const char* cancelLabel = "Cancel") {
    const std::string heading(AppConfig::appName);
    auto* dialog = ADW_MESSAGE_DIALOG(
        adw_message_dialog_new(parent ? parent->gobj() : nullptr, heading.c_str(), body.c_str()));
    if (withCancel) adw_message_dialog_add_response(dialog, cancelResponse, cancelLabel);
    adw_message_dialog_add_response(dialog, okResponse, okLabel);
    adw_message_dialog_set_default_response(dialog, okResponse);
    // An alert has no Cancel response, so closing it in any way reports "ok" and its handler gets
    // true.
    adw_message_dialog_set_close_response(dialog, withCancel ? cancelResponse : okResponse);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    return dialog;
}

void onResponse(AdwMessageDialog* dialog, std::function<void(bool ok)> handler) {
    // The C signal can carry just a pointer, so the handler moves to the heap. The closure's
    // destroy notification deletes it when the connection ends, not when the response arrives, so
    // the handler is still valid while it runs.
    auto* stored = new std::function<void(bool)>(std::move(handler));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
            (*static_cast<std::function<void(bool)>*>(data))(g_strcmp0(response, okResponse) == 0);
        }),
        stored,
        +[](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        GConnectFlags(0));
}

}  // namespace

// The request is read only before this returns; the response handler captures the answer and the
// field, never the request.
void PageDialogs::runScriptDialog(Gtk::Window* parent, const ScriptDialogRequest& request,
                                  ScriptDialogAnswer answer) {
    using Kind = ScriptDialogRequest::Kind;
    AdwMessageDialog* dialog = messageDialog(parent, request.message, request.kind != Kind::alert);
    GtkWidget* field = nullptr;
    if (request.kind == Kind::prompt) {
        field = gtk_entry_new();
        gtk_editable_set_text(GTK_EDITABLE(field), request.defaultText.c_str());
        gtk_widget_set_size_request(field, 280, 24);
        // Return in the field triggers the default response, which messageDialog set to "ok".
        gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
        adw_message_dialog_set_extra_child(dialog, field);
    }
    onResponse(dialog, [answer = std::move(answer), field](bool ok) {
        ScriptDialogReply reply;
        reply.confirmed = ok;
        // The dialog owns the field and is still alive while it emits the response, so the raw
        // pointer is valid here. A prompt left at its default text "a" replies "a" on OK; on
        // Cancel the text is left unset, as it is for alerts and confirmations.
        if (ok && field) reply.text = gtk_editable_get_text(GTK_EDITABLE(field));
        answer(std::move(reply));
    });
    gtk_window_present(GTK_WINDOW(dialog));
}

void PageDialogs::runOpenPanel(Gtk::Window* parent, const OpenPanelRequest& request,
                               OpenPanelAnswer answer) {
    auto chooser = Gtk::FileChooserNative::create("", request.allowsDirectories
                                                          ? Gtk::FileChooser::Action::SELECT_FOLDER
                                                          : Gtk::FileChooser::Action::OPEN);
    chooser->set_modal(true);
    if (parent) chooser->set_transient_for(*parent);
    chooser->set_select_multiple(request.allowsMultipleSelection);
    // The chooser keeps itself alive through its own handler until it answers.
    chooser->signal_response().connect([chooser, answer = std::move(answer)](int response) mutable {
        // Stays without a value unless the user accepts, so the receiver can tell a cancelled
        // panel from a list of files.
        std::optional<std::vector<std::filesystem::path>> chosen;
        if (response == Gtk::ResponseType::ACCEPT) {
            chosen.emplace();
            auto files = chooser->get_files();
            for (guint i = 0; i < files->get_n_items(); ++i) {
                if (auto file = std::dynamic_pointer_cast<Gio::File>(files->get_object(i))) {
                    chosen->push_back(file->get_path());
                }
            }
        }
        answer(std::move(chosen));
        // Released from idle: the chooser is still emitting this response.
        Glib::signal_idle().connect_once([keep = chooser] {});
        // The chooser owns this handler and the handler owns the chooser. Resetting the captured
        // pointer breaks that cycle, and the idle call's copy holds the chooser until the emission
        // is over.
        chooser.reset();
    });
    chooser->show();
}

void PageDialogs::askMediaPermission(Gtk::Window* parent, const MediaPermissionRequest& request,
                                     MediaPermissionAnswer answer) {
    // The combined case must be tested first, or a request for both would name just the camera.
    // With a camera request and no origin host the text reads "This page wants to use your
    // camera."
    const std::string what = request.isForCamera && request.isForMicrophone
                                 ? "your camera and microphone"
                             : request.isForCamera ? "your camera"
                                                   : "your microphone";
    const std::string body =
        request.originHost.value_or("This page") + " wants to use " + what + ".";
    AdwMessageDialog* dialog = messageDialog(parent, body, true, "Allow", "Don't Allow");
    // Closing the dialog without choosing counts as "Don't Allow", so the answer is false.
    onResponse(dialog, [answer = std::move(answer)](bool ok) { answer(ok); });
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace quendra
