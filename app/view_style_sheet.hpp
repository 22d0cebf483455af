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

// A pill button's title and icon; `symbolName` is the design name, shown only when the
// icon table knows it.
void setPillButtonContent(Gtk::Button& button, const Glib::ustring& title,
                          std::optional<std::string_view> symbolName);
// "primary", "secondary" or "danger" capsule.
enum class PillVariant { primary, secondary, danger };
void stylePillButton(Gtk::Button& button, PillVariant variant);

// The desktop icon for a design symbol name; empty when the table has none.
std::string themeIconName(std::string_view symbolName);

}  // namespace quendra
