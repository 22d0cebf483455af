#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>

namespace quendra {

// The app's own request for the account password, used when the desktop has no polkit
// agent to ask. The typed password goes to the answer once and is wiped from the entry;
// the dialog keeps no copy.
class PasswordPromptDialog : public Gtk::Window {
  public:
    using Answer = std::function<void(std::optional<std::string> password)>;

    // Shows a dialog for `reason` ("unlock your session"); it answers once (nothing when
    // cancelled or closed) and then destroys itself.
    static PasswordPromptDialog* present(Gtk::Window* parent, const std::string& reason,
                                         Answer answer);

    // For tests and keyboard users: what the OK button does.
    void submit();
    void cancel();
    Gtk::PasswordEntry& passwordEntry() { return entry_; }
    Glib::ustring messageText() const { return message_.get_text(); }

  private:
    PasswordPromptDialog(Gtk::Window* parent, const std::string& reason, Answer answer);
    void finish(std::optional<std::string> password);

    Answer answer_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Label message_;
    Gtk::PasswordEntry entry_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button cancelButton_{"Cancel"};
    Gtk::Button okButton_{"OK"};
};

}  // namespace quendra
