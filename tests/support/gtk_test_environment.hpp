#pragma once

// GTK for tests that build real widgets: one initialisation per process, and finding
// widgets in what a view built.

#include <adwaita.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <functional>
#include <vector>

#include "tests/support/main_context.hpp"

namespace quendra::test {

inline void ensureGtk() {
    static const bool initialised = [] {
        gtk_init();
        Gtk::init_gtkmm_internals();
        adw_init();
        return true;
    }();
    (void)initialised;
}

// The first widget of type T under `root` (itself included) that `matches`.
template <typename T>
T* findDescendant(
    Gtk::Widget& root, const std::function<bool(T&)>& matches = [](T&) { return true; }) {
    if (auto* typed = dynamic_cast<T*>(&root); typed && matches(*typed)) return typed;
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (T* found = findDescendant<T>(*child, matches)) return found;
    }
    return nullptr;
}

// Every widget of type T under `root` (itself included), in tree order.
template <typename T>
std::vector<T*> findDescendants(Gtk::Widget& root) {
    std::vector<T*> found;
    if (auto* typed = dynamic_cast<T*>(&root)) found.push_back(typed);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        const auto below = findDescendants<T>(*child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The test process's one application, registered: an application takes windows only once
// it is, and registers only once.
inline Glib::RefPtr<Gtk::Application> registeredApplication() {
    static const auto application = [] {
        ensureGtk();
        auto created = Gtk::Application::create("com.quendra.DesktopAppTests",
                                                Gio::Application::Flags::NON_UNIQUE);
        created->register_application();
        return created;
    }();
    return application;
}

}  // namespace quendra::test
