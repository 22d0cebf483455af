/*
 * Registers each view's CSS once per process and toggles the class its dark rules select on.
 */
#include "app/widgets/view_style_sheet.hpp"

#include <set>

namespace quendra {

void installViewStyleSheet(const char* css) {
    // Keyed by the pointer, not the text, so callers pass the same long-lived constant each time.
    static std::set<const char*> installed;
    if (!installed.insert(css).second) return;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(css);
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void setDarkClass(Gtk::Widget& view, bool dark) {
    if (dark) {
        view.add_css_class("dark");
    } else {
        view.remove_css_class("dark");
    }
}

}  // namespace quendra
