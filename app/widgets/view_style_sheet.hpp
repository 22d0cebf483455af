#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// The style rules of one kind of view, installed on the default display the first time a
// view of that kind is built. Rules for the dark appearance select on the view's "dark"
// class, so switching the class re-colours the view at once.
void installViewStyleSheet(const char* css);
void setDarkClass(Gtk::Widget& view, bool dark);

}  // namespace quendra
