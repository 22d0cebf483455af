/*
 * Small helpers that give views their style rules, dark class, icons and pill buttons. Style
 * sheets are added to the default display once each, and views then choose among the rules by
 * adding and removing classes.
 */
#include "app/view_style_sheet.hpp"

#include <adwaita.h>

#include <set>

#include "app/icon_names.hpp"

namespace quendra {

void installViewStyleSheet(const char* css) {
    static std::set<const char*> installed;
    // Sheets are told apart by address, not by content, so callers should pass a constant that
    // lives as long as the program. A second view passing the same constant stops here.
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

std::string themeIconName(std::string_view symbolName) {
    return IconNames::themeIconName(symbolName).value_or("");
}

void setPillButtonContent(Gtk::Button& button, const Glib::ustring& title,
                          std::optional<std::string_view> symbolName) {
    auto* content = ADW_BUTTON_CONTENT(adw_button_content_new());
    adw_button_content_set_label(content, title.c_str());
    const std::string icon = symbolName ? themeIconName(*symbolName) : std::string();
    adw_button_content_set_icon_name(content, icon.c_str());
    // The new content widget starts with a floating reference, which the button takes over, so it
    // is not released here. Any earlier child is replaced.
    gtk_button_set_child(button.gobj(), GTK_WIDGET(content));
}

void stylePillButton(Gtk::Button& button, PillVariant variant) {
    button.add_css_class("pill");
    // Both variant classes are cleared first, so a button can be restyled without keeping its old
    // colour; secondary is the pill with neither class.
    button.remove_css_class("suggested-action");
    button.remove_css_class("destructive-action");
    if (variant == PillVariant::primary) button.add_css_class("suggested-action");
    if (variant == PillVariant::danger) button.add_css_class("destructive-action");
}

}  // namespace quendra
