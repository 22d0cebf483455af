/*
 * Sets a widget's accessible label through GTK's C call, whose variable argument list must end
 * with -1.
 */
#include "app/widgets/accessible_label.hpp"

#include <gtk/gtk.h>

namespace quendra {

void setAccessibleLabel(Gtk::Widget& widget, const Glib::ustring& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
}

}  // namespace quendra
