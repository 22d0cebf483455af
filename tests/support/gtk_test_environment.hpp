#pragma once

// GTK for tests that build real widgets: one initialisation per process and a way to
// let the main context run until something has happened.

#include <adwaita.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <chrono>
#include <functional>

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

// Dispatches pending main-context work without blocking.
inline void drainMainContext() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Runs the main context until `done` holds or `limit` has passed, and answers `done`.
// The limit only stops a broken test from hanging; no test asserts on time.
inline bool runMainContextUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return done();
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

}  // namespace quendra::test
