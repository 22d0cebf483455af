#pragma once

#include <adwaita.h>
#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>

#include "app/browser/window_frame_keeper.hpp"
#include "core/configuration/app_settings.hpp"

namespace quendra {

// One top-level window holding a group of tabs; each tab's content is one browser
// window controller's root widget. The selected tab's toolbar is the window's title bar,
// as on the desktop's own applications, so that title bar, menu bar and toolbar do not
// stack three rows above the page.
class TabGroupWindow : public Gtk::ApplicationWindow {
public:
    static constexpr int defaultWidth = 1440;
    static constexpr int defaultHeight = 900;
    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 640;

    explicit TabGroupWindow(const Glib::RefPtr<Gtk::Application>& application);
    ~TabGroupWindow() override;

    // Makes this the window whose frame is remembered: it opens with the frame saved at the
    // last launch, when that still suits the monitors, and saves its own from now on.
    // Call before the window is first shown.
    void rememberFrame(AppSettings& settings);

    // Adds the page after `after` (or at the end) and selects it when asked. While the page
    // is in this window its toolbar, the first child of `content`, is in the title bar; it
    // goes back to `content` when the page leaves.
    void addPage(Gtk::Box& content, Gtk::Widget* toolbar, Gtk::Widget* after, bool select);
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
    // The row of tabs; shown only while the window holds more than one.
    Gtk::Widget& tabBar() const { return *Glib::wrap(GTK_WIDGET(tabBar_)); }

    // The tab's content after it left the group; the window hides itself once empty.
    std::function<void(Gtk::Widget& content)> onPageClosed;

private:
    static gboolean handleClosePage(AdwTabView* view, AdwTabPage* page, gpointer self);
    static void handleSelectedPage(GObject* view, GParamSpec*, gpointer self);
    static void handlePageAttached(AdwTabView* view, AdwTabPage* page, int position,
                                   gpointer self);
    static void handlePageDetached(AdwTabView* view, AdwTabPage* page, int position,
                                   gpointer self);
    void syncWindowTitle();
    // The selected page's toolbar in the title bar, or the window's title where it has none
    // or hides it.
    void showSelectedToolbar();
    // A group without tabs leaves the screen, its frame saved if it keeps one.
    void hideIfEmpty();

    AdwTabView* tabView_;
    AdwTabBar* tabBar_;
    Gtk::WindowHandle titleBar_;
    Gtk::Box titleBarRow_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::WindowControls startControls_{Gtk::PackType::START};
    Gtk::Stack toolbars_;
    Gtk::Label title_;
    Gtk::WindowControls endControls_{Gtk::PackType::END};
    std::map<Gtk::Widget*, sigc::connection> toolbarWatches_;
    std::unique_ptr<WindowFrameKeeper> frameKeeper_;
};

}  // namespace quendra
