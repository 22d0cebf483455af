#include "app/application/keyboard_shortcuts_window.hpp"

#include <sstream>
#include <string>

namespace quendra {
namespace {

constexpr const char* windowId = "shortcuts";
constexpr const char* sectionId = "section";
// Lines (group titles and shortcuts) in one column before the section starts another.
constexpr guint linesPerColumn = 12;
// Every group in a single column while the section is built.
constexpr guint linesWhileBuilding = 10000;

std::string escaped(const std::string& text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            default:
                result += c;
        }
    }
    return result;
}

std::string property(const char* name, const std::string& value) {
    return std::string("<property name=\"") + name + "\">" + escaped(value) + "</property>";
}

// The item's keys as a shortcut shows them: all of them, separated by spaces.
std::string joined(const std::vector<std::string>& accels) {
    std::string result;
    for (const auto& accel : accels) result += (result.empty() ? "" : " ") + accel;
    return result;
}

void appendGroup(std::ostringstream& xml, const MainMenu::Menu& menu) {
    std::ostringstream shortcuts;
    for (const auto& section : menu.sections) {
        for (const auto& item : section) {
            if (item.accels.empty()) continue;
            shortcuts << "<child><object class=\"GtkShortcutsShortcut\">"
                      << property("title", item.title)
                      << property("accelerator", joined(item.accels)) << "</object></child>";
        }
    }
    if (shortcuts.tellp() == 0) return;
    xml << "<child><object class=\"GtkShortcutsGroup\">" << property("title", menu.title)
        << shortcuts.str() << "</object></child>";
}

// The window as a GtkBuilder description.
std::string builderDescription(const std::vector<MainMenu::Menu>& menus) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><interface>"
        << "<object class=\"GtkShortcutsWindow\" id=\"" << windowId << "\">"
        << property("title", "Keyboard Shortcuts") << property("modal", "1")
        << "<child><object class=\"GtkShortcutsSection\" id=\"" << sectionId << "\">"
        << property("section-name", "shortcuts")
        << property("max-height", std::to_string(linesWhileBuilding));
    for (const auto& menu : menus) appendGroup(xml, menu);
    xml << "</object></child></object></interface>";
    return xml.str();
}

}  // namespace

KeyboardShortcutsWindow::KeyboardShortcutsWindow(const std::vector<MainMenu::Menu>& menus) {
    auto builder = Gtk::Builder::create_from_string(builderDescription(menus));
    // A window from a builder is its caller's to delete.
    window_.reset(builder->get_widget<Gtk::ShortcutsWindow>(windowId));
    window_->set_hide_on_close(true);
    // The section lays its groups out again on every group added. Laying out groups spread
    // over several pages puts the later pages' groups first (GTK 4.8 and since), so the
    // groups are added in one column and spread over pages in a single step, in menu order.
    g_object_set(builder->get_object(sectionId)->gobj(), "max-height", linesPerColumn, nullptr);
}

void KeyboardShortcutsWindow::present(const Glib::RefPtr<Gtk::Application>& application,
                                      Gtk::Window* parent) {
    if (!window_->get_application()) window_->set_application(application);
    if (parent && parent != window_.get()) window_->set_transient_for(*parent);
    window_->present();
}

}  // namespace quendra
