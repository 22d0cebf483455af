#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/browser/browser_window_controller.hpp"
#include "app/browser/tab_group_window.hpp"
#include "core/configuration/app_settings.hpp"

namespace quendra {

// The open browser windows, in the order they were opened, and the tab-group windows
// that show them. Controllers stay alive here until their window closes.
class BrowserWindows {
  public:
    // `settings` keeps the primary window's frame.
    BrowserWindows(Glib::RefPtr<Gtk::Application> application, AppSettings& settings);

    const std::vector<std::shared_ptr<BrowserWindowController>>& all() const {
        return controllers_;
    }
    bool empty() const { return controllers_.empty(); }
    // The window with the focus, else the first one opened, else none.
    std::shared_ptr<BrowserWindowController> active() const;
    // Runs `action` on the active window, if there is one.
    void withActive(const std::function<void(BrowserWindowController&)>& action) const;
    // Runs `action` on every window; an action may open or close windows.
    void forEach(const std::function<void(BrowserWindowController&)>& action) const;

    void add(std::shared_ptr<BrowserWindowController> controller);
    void remove(const BrowserWindowController& controller);
    // Shows the controller as the first tab of a new tab-group window; a primary window's
    // group opens with the frame remembered from the last launch and keeps its frame.
    void showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller);
    // Shows the controller as the tab after `source`, in its group when it has one.
    void showBeside(BrowserWindowController& source,
                    const std::shared_ptr<BrowserWindowController>& controller);
    // Every tab joins the active window's group, in the order the windows were opened.
    void mergeIntoActiveGroup();

  private:
    void forgetEmptyGroups();

    Glib::RefPtr<Gtk::Application> application_;
    AppSettings& settings_;
    std::vector<std::shared_ptr<BrowserWindowController>> controllers_;
    std::vector<std::unique_ptr<TabGroupWindow>> groups_;
    // Lets a deferred clean-up know the collection is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quendra
