#pragma once

#include <adwaita.h>
#include <gtkmm.h>

#include <functional>

namespace quendra {

// One top-level window holding a group of tabs; each tab's content is one browser
// window controller's root widget.
class TabGroupWindow : public Gtk::ApplicationWindow {
public:
    explicit TabGroupWindow(const Glib::RefPtr<Gtk::Application>& application);
    ~TabGroupWindow() override;

    // Adds the page after `after` (or at the end) and selects it when asked.
    void addPage(Gtk::Widget& content, Gtk::Widget* after, bool select);
    void setPageTitle(Gtk::Widget& content, const Glib::ustring& title);
    void selectPage(Gtk::Widget& content);
    // Closes the tab as its close button would.
    void closePage(Gtk::Widget& content);
    bool isSelected(Gtk::Widget& content) const;
    void selectPreviousPage();
    void selectNextPage();
    // Moves the tab to the end of `destination`; this window hides itself once empty.
    void transferPage(Gtk::Widget& content, TabGroupWindow& destination);
    int pageCount() const;

    // The tab's content after it left the group; the window hides itself once empty.
    std::function<void(Gtk::Widget& content)> onPageClosed;

private:
    static gboolean handleClosePage(AdwTabView* view, AdwTabPage* page, gpointer self);
    static void handleSelectedPage(GObject* view, GParamSpec*, gpointer self);
    void syncWindowTitle();

    AdwTabView* tabView_;
    AdwTabBar* tabBar_;
};

}  // namespace quendra
