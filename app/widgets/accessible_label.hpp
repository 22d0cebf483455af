#pragma once

#include <gtkmm/widget.h>

namespace quendra {

// What assistive technologies read for a widget that shows only an icon.
void setAccessibleLabel(Gtk::Widget& widget, const Glib::ustring& label);

}  // namespace quendra
