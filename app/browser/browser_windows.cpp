/*
 * Keeps two lists in step: the controllers, one for each tab, and the group windows that display
 * them. A controller is added and removed by the caller, while groups are created here when a tab
 * needs a new window. When a page closes or tabs are merged, groups left without pages are dropped
 * later from the main loop.
 */
#include "app/browser/browser_windows.hpp"

#include "platform/base/debug_log.hpp"

namespace quendra {

BrowserWindows::BrowserWindows(Glib::RefPtr<Gtk::Application> application,
                               AppSettings& settings)
    : application_(std::move(application)), settings_(settings) {}

std::shared_ptr<BrowserWindowController> BrowserWindows::active() const {
    for (const auto& controller : controllers_) {
        if (controller->isKey()) return controller;
    }
    return controllers_.empty() ? nullptr : controllers_.front();
}

void BrowserWindows::withActive(const std::function<void(BrowserWindowController&)>& action) const {
    if (auto window = active()) action(*window);
}

void BrowserWindows::forEach(const std::function<void(BrowserWindowController&)>& action) const {
    // The copy keeps the loop valid and each controller alive while an action changes the list. A
    // window opened by an action isn't visited in this round; one removed by it still is.
    const auto windows = controllers_;
    for (const auto& window : windows) action(*window);
}

void BrowserWindows::add(std::shared_ptr<BrowserWindowController> controller) {
    controllers_.push_back(std::move(controller));
}

void BrowserWindows::remove(const BrowserWindowController& controller) {
    // Matched by address; a controller that isn't listed changes nothing.
    std::erase_if(controllers_, [&](const auto& each) { return each.get() == &controller; });
}

void BrowserWindows::showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller) {
    auto group = std::make_unique<TabGroupWindow>(application_);
    group->onPageClosed = [this](Gtk::Widget& content) {
        for (const auto& each : controllers_) {
            if (&each->rootWidget() == &content) each->windowWillClose();
        }
        forgetEmptyGroups();
    };
    // The frame is set up before present(), so the window doesn't first appear at another size.
    if (controller->isPrimaryWindow()) group->rememberFrame(settings_);
    controller->attachToGroup(*group, nullptr, true);
    group->signal_realize().connect([] { DebugLog::mark("window-realized"); });
    group->signal_map().connect([] { DebugLog::mark("window-mapped"); });
    group->present();
    groups_.push_back(std::move(group));
}

void BrowserWindows::showBeside(BrowserWindowController& source,
                                const std::shared_ptr<BrowserWindowController>& controller) {
    if (TabGroupWindow* group = source.tabGroup()) {
        controller->attachToGroup(*group, &source, true);
        group->present();
    } else {
        showInNewGroup(controller);
    }
}

void BrowserWindows::mergeIntoActiveGroup() {
    auto window = active();
    TabGroupWindow* target = window ? window->tabGroup() : nullptr;
    // Without an active window, or when it belongs to no group, there is nowhere to gather the
    // tabs and they stay put.
    if (!target) return;
    for (const auto& each : controllers_) each->moveToGroup(*target);
    forgetEmptyGroups();
}

void BrowserWindows::forgetEmptyGroups() {
    // Destroyed from idle: the group's own signal handler is still on the stack.
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // The pages are counted when the idle call runs, so a group that has gained a tab since
        // then survives.
        std::erase_if(groups_, [](const auto& group) { return group->pageCount() == 0; });
    });
}

}  // namespace quendra
