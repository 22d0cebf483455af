#pragma once

#include <gtk/gtk.h>
#include <gtkmm.h>

namespace quendra {

// The application's About window (libadwaita's): name, icon, version and build, the web
// application it connects to, licence, links, and the details a support request needs.
class AboutWindow {
  public:
    AboutWindow();
    ~AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Shows the window over `parent` when there is one; closing it only hides it.
    void present(const Glib::RefPtr<Gtk::Application>& application, Gtk::Window* parent);

  private:
    GtkWindow* window_;
};

}  // namespace quendra
