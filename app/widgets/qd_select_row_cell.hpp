#pragma once

#include <gtkmm.h>

#include <string>

namespace quendra {

// One row of a select list: the option's title, and a check mark when it is the field's
// choice. The background marks the choice and follows the pointer. A row is a flat button,
// so a click, the keyboard and assistive tools all pick it alike.
class QDSelectRowCell : public Gtk::Button {
  public:
    static constexpr int rowHeight = 32;

    QDSelectRowCell();

    void configure(const std::string& title, bool isSelected);

    bool isSelected() const { return has_css_class("selected"); }
    Glib::ustring title() const { return titleLabel_.get_text(); }

  private:
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label titleLabel_;
    Gtk::Image checkmark_;
};

}  // namespace quendra
