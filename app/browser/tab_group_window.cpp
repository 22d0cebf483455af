#include "app/browser/tab_group_window.hpp"

#include "app/widgets/accessible_label.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// The tab bar's close buttons show only an icon and carry their name as a tooltip, which
// screen readers read as a description after a meaningless name; each gets it as its
// name too.
void nameIconButtonsByTooltip(GtkWidget* root) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child;
         child = gtk_widget_get_next_sibling(child)) {
        const char* tooltip = gtk_widget_get_tooltip_text(child);
        if (GTK_IS_BUTTON(child) && !gtk_button_get_label(GTK_BUTTON(child)) && tooltip) {
            setAccessibleLabel(*Glib::wrap(child), tooltip);
        }
        nameIconButtonsByTooltip(child);
    }
}

// The page's content keeps its toolbar under this key while the toolbar is lent to the
// title bar.
constexpr const char* toolbarKey = "qd-page-toolbar";

Gtk::Widget* toolbarOf(AdwTabPage* page) {
    return static_cast<Gtk::Widget*>(
        g_object_get_data(G_OBJECT(adw_tab_page_get_child(page)), toolbarKey));
}

// The page's content, as addPage was given it.
Gtk::Box& contentOf(AdwTabPage* page) {
    return *Glib::wrap(GTK_BOX(adw_tab_page_get_child(page)));
}

}  // namespace

TabGroupWindow::TabGroupWindow(const Glib::RefPtr<Gtk::Application>& application)
    : Gtk::ApplicationWindow(application),
      tabView_(ADW_TAB_VIEW(adw_tab_view_new())),
      tabBar_(ADW_TAB_BAR(adw_tab_bar_new())) {
    set_title(Glib::ustring(AppConfig::appName.data(), AppConfig::appName.size()));
    set_default_size(defaultWidth, defaultHeight);
    set_size_request(minimumWidth, minimumHeight);
    set_show_menubar(true);

    title_.add_css_class("title");
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    Glib::Binding::bind_property(property_title(), title_.property_label(),
                                 Glib::Binding::Flags::SYNC_CREATE);
    toolbars_.add(title_);
    toolbars_.set_hexpand(true);
    titleBarRow_.append(startControls_);
    titleBarRow_.append(toolbars_);
    titleBarRow_.append(endControls_);
    titleBar_.set_child(titleBarRow_);
    set_titlebar(titleBar_);

    adw_tab_bar_set_view(tabBar_, tabView_);
    adw_tab_bar_set_autohide(tabBar_, TRUE);
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(tabBar_));
    gtk_widget_set_vexpand(GTK_WIDGET(tabView_), TRUE);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(tabView_));
    set_child(*Glib::wrap(box));

    g_signal_connect(tabView_, "close-page", G_CALLBACK(handleClosePage), this);
    g_signal_connect(tabView_, "notify::selected-page", G_CALLBACK(handleSelectedPage), this);
    // After the bar's own handler, which makes the page's tab.
    g_signal_connect_after(tabView_, "page-attached", G_CALLBACK(handlePageAttached), this);
    g_signal_connect(tabView_, "page-detached", G_CALLBACK(handlePageDetached), this);

    // Closing the window closes every tab, so each controller hears that it closed. The
    // window then hides itself with its last tab and its owner destroys it: GTK must not
    // destroy it as well, under the owner's feet.
    signal_close_request().connect(
        [this] {
            while (adw_tab_view_get_n_pages(tabView_) > 0) {
                adw_tab_view_close_page(tabView_, adw_tab_view_get_nth_page(tabView_, 0));
            }
            return true;
        },
        false);
}

TabGroupWindow::~TabGroupWindow() { g_signal_handlers_disconnect_by_data(tabView_, this); }

void TabGroupWindow::rememberFrame(AppSettings& settings) {
    frameKeeper_ =
        std::make_unique<WindowFrameKeeper>(*this, settings, minimumWidth, minimumHeight);
    frameKeeper_->restore();
}

void TabGroupWindow::addPage(Gtk::Box& content, Gtk::Widget* toolbar, Gtk::Widget* after,
                             bool select) {
    g_object_set_data(G_OBJECT(content.gobj()), toolbarKey, toolbar);
    AdwTabPage* page = nullptr;
    AdwTabPage* afterPage = after ? adw_tab_view_get_page(tabView_, after->gobj()) : nullptr;
    if (afterPage) {
        page = adw_tab_view_insert(tabView_, GTK_WIDGET(content.gobj()), adw_tab_view_get_page_position(tabView_, afterPage) + 1);
    } else {
        page = adw_tab_view_append(tabView_, GTK_WIDGET(content.gobj()));
    }
    adw_tab_page_set_title(page, get_title().c_str());
    if (select) adw_tab_view_set_selected_page(tabView_, page);
}

void TabGroupWindow::setPageTitle(Gtk::Widget& content, const Glib::ustring& title) {
    if (AdwTabPage* page = adw_tab_view_get_page(tabView_, content.gobj())) {
        adw_tab_page_set_title(page, title.c_str());
        syncWindowTitle();
    }
}

void TabGroupWindow::selectPage(Gtk::Widget& content) {
    if (AdwTabPage* page = adw_tab_view_get_page(tabView_, content.gobj())) {
        adw_tab_view_set_selected_page(tabView_, page);
    }
}

void TabGroupWindow::closePage(Gtk::Widget& content) {
    if (AdwTabPage* page = adw_tab_view_get_page(tabView_, content.gobj())) {
        adw_tab_view_close_page(tabView_, page);
    }
}

bool TabGroupWindow::isSelected(Gtk::Widget& content) const {
    AdwTabPage* selected = adw_tab_view_get_selected_page(tabView_);
    return selected && adw_tab_page_get_child(selected) == content.gobj();
}

void TabGroupWindow::selectPreviousPage() { adw_tab_view_select_previous_page(tabView_); }
void TabGroupWindow::selectNextPage() { adw_tab_view_select_next_page(tabView_); }

void TabGroupWindow::transferPage(Gtk::Widget& content, TabGroupWindow& destination) {
    AdwTabPage* page = adw_tab_view_get_page(tabView_, content.gobj());
    if (!page || &destination == this) return;
    adw_tab_view_transfer_page(tabView_, page, destination.tabView_, destination.pageCount());
    hideIfEmpty();
}

void TabGroupWindow::hideIfEmpty() {
    if (pageCount() > 0) return;
    // Read while the window is still on screen.
    if (frameKeeper_) frameKeeper_->save();
    hide();
}

int TabGroupWindow::pageCount() const { return adw_tab_view_get_n_pages(tabView_); }

// Only a real close tells the owner; a tab moved to another group is not closed.
gboolean TabGroupWindow::handleClosePage(AdwTabView* view, AdwTabPage* page, gpointer self) {
    auto* window = static_cast<TabGroupWindow*>(self);
    Gtk::Widget* content = Glib::wrap(adw_tab_page_get_child(page));
    adw_tab_view_close_page_finish(view, page, TRUE);
    if (window->onPageClosed && content) window->onPageClosed(*content);
    window->hideIfEmpty();
    return GDK_EVENT_STOP;
}

void TabGroupWindow::handleSelectedPage(GObject*, GParamSpec*, gpointer self) {
    auto* window = static_cast<TabGroupWindow*>(self);
    window->syncWindowTitle();
    window->showSelectedToolbar();
}

void TabGroupWindow::handlePageAttached(AdwTabView*, AdwTabPage* page, int, gpointer self) {
    auto* window = static_cast<TabGroupWindow*>(self);
    nameIconButtonsByTooltip(GTK_WIDGET(window->tabBar_));
    if (Gtk::Widget* toolbar = toolbarOf(page)) {
        contentOf(page).remove(*toolbar);
        window->toolbars_.add(*toolbar);
        // Hiding the toolbar (View menu) shows the window's title in its place.
        window->toolbarWatches_[toolbar] = toolbar->property_visible().signal_changed().connect(
            sigc::mem_fun(*window, &TabGroupWindow::showSelectedToolbar));
    }
    window->showSelectedToolbar();
}

// The toolbar goes back into its page, which may be closing or moving to another window.
void TabGroupWindow::handlePageDetached(AdwTabView*, AdwTabPage* page, int, gpointer self) {
    auto* window = static_cast<TabGroupWindow*>(self);
    Gtk::Widget* toolbar = toolbarOf(page);
    if (!toolbar || toolbar->get_parent() != &window->toolbars_) return;
    if (auto watch = window->toolbarWatches_.extract(toolbar)) watch.mapped().disconnect();
    window->toolbars_.remove(*toolbar);
    contentOf(page).prepend(*toolbar);
    window->showSelectedToolbar();
}

void TabGroupWindow::showSelectedToolbar() {
    AdwTabPage* selected = adw_tab_view_get_selected_page(tabView_);
    Gtk::Widget* toolbar = selected ? toolbarOf(selected) : nullptr;
    const bool shown = toolbar && toolbar->get_parent() == &toolbars_ && toolbar->get_visible();
    toolbars_.set_visible_child(shown ? *toolbar : static_cast<Gtk::Widget&>(title_));
}

void TabGroupWindow::syncWindowTitle() {
    if (AdwTabPage* selected = adw_tab_view_get_selected_page(tabView_)) {
        set_title(adw_tab_page_get_title(selected));
    }
}

}  // namespace quendra
