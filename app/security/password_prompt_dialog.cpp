/*
 * Builds the password window and funnels each way out of it into finish. OK and Enter go through
 * submit with the typed text, while Cancel, Escape and the window's close button arrive with
 * nothing. The answer_ member doubles as the state: while it is set the dialog is open, and once
 * it is empty the dialog is only waiting to be deleted.
 */
#include "app/security/password_prompt_dialog.hpp"

#include "app/widgets/accessible_label.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {

// The answer must not be empty, since finish takes an empty one to mean already answered. The
// returned pointer is not the caller's to delete and dangles soon after the answer.
PasswordPromptDialog* PasswordPromptDialog::present(Gtk::Window* parent, const std::string& reason,
                                                    Answer answer) {
    auto* dialog = new PasswordPromptDialog(parent, reason, std::move(answer));
    dialog->Gtk::Window::present();
    return dialog;
}

PasswordPromptDialog::PasswordPromptDialog(Gtk::Window* parent, const std::string& reason,
                                           Answer answer)
    : answer_(std::move(answer)) {
    set_title(std::string(AppConfig::appName));
    // Not modal: the lock cover's Sign Out Instead stays within reach while it is up.
    set_resizable(false);
    set_hide_on_close(false);
    if (parent) set_transient_for(*parent);

    message_.set_text(std::string(AppConfig::appName) + " is trying to " + reason +
                      ".\nEnter your password to allow this.");
    message_.set_wrap(true);
    message_.set_max_width_chars(40);
    message_.set_xalign(0);
    entry_.set_show_peek_icon(true);
    entry_.property_placeholder_text() = "Password";
    // A placeholder is no name to a screen reader.
    setAccessibleLabel(entry_, "Password");
    // Enter in the entry presses the default widget, which is set to the OK button below.
    entry_.property_activates_default() = true;
    cancelButton_.signal_clicked().connect([this] { cancel(); });
    okButton_.add_css_class("suggested-action");
    okButton_.signal_clicked().connect([this] { submit(); });
    buttons_.set_halign(Gtk::Align::END);
    buttons_.append(cancelButton_);
    buttons_.append(okButton_);

    content_.set_margin(20);
    content_.append(message_);
    content_.append(entry_);
    content_.append(buttons_);
    set_child(content_);
    set_default_widget(okButton_);
    entry_.grab_focus();

    // Escape cancels, as on any dialog of the desktop.
    auto keys = Gtk::ShortcutController::create();
    keys->add_shortcut(Gtk::Shortcut::create(
        Gtk::ShortcutTrigger::parse_string("Escape"),
        Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
            cancel();
            return true;
        })));
    add_controller(keys);

    // Connected ahead of GTK's own handler; returning true stops that one from destroying the
    // window, so deletion stays with finish.
    signal_close_request().connect(
        [this] {
            finish(std::nullopt);
            return true;
        },
        false);
}

// An empty entry still answers with an empty string, which differs from the nullopt of a cancel.
void PasswordPromptDialog::submit() {
    std::string password = entry_.get_text();
    finish(std::move(password));
}

void PasswordPromptDialog::cancel() {
    finish(std::nullopt);
}

void PasswordPromptDialog::finish(std::optional<std::string> password) {
    // A second call, such as a close request before the idle deletion runs, must not answer or
    // delete again.
    if (!answer_) return;
    entry_.set_text("");
    auto answer = std::move(answer_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
    // check above.
    answer_ = nullptr;
    hide();
    // Destroyed from idle: a signal of this window may still be on the stack.
    Glib::signal_idle().connect_once([this] { delete this; });
    // Runs last and from a local, so the callback stays valid even if it spins the main loop and
    // the dialog is deleted meanwhile.
    answer(std::move(password));
}

}  // namespace quendra
