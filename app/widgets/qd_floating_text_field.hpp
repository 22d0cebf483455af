#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "app/widgets/qd_floating_field_frame.hpp"

namespace quendra {

// A single-line text field whose label rests inside the box like a placeholder and floats
// onto the border while the field is focused or holds text.
class QDFloatingTextField : public Gtk::Box {
  public:
    QDFloatingTextField(const std::string& label, const std::string& placeholder);

    std::string text() const { return textField_.get_text(); }
    // Replaces the text and settles the label at once, without reporting the change.
    void setText(const std::string& text);
    // The text field has the keyboard focus.
    bool isEditing() const { return isFocused_; }

    QDFloatingFieldFrame& frame() { return frame_; }
    Gtk::Entry& textField() { return textField_; }

    // Every change of the text, and once more when editing ends.
    std::function<void(const std::string&)> onTextChanged;

  private:
    void updateFloatingState(bool animated);
    void editingChanged(bool focused);
    void textChanged();

    const std::string placeholder_;
    QDFloatingFieldFrame frame_;
    // An entry, not its bare text, so that a screen reader finds it and reads its label.
    Gtk::Entry textField_;
    bool isFocused_ = false;
    bool settingText_ = false;
};

}  // namespace quendra
