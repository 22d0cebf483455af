#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/automation_probe.hpp"
#include "app/browser_window_controller.hpp"
#include "app/browser_window_delegate.hpp"
#include "app/tab_group_window.hpp"
#include "core/app_settings.hpp"
#include "core/key_value_store.hpp"

namespace quendra {

// The application controller: owns every long-lived service and the list of open
// browser windows, and receives every window's reports.
class AppDelegate : public BrowserWindowDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate();
    ~AppDelegate() override;

    int run(int argc, char* argv[]);

    std::shared_ptr<BrowserWindowController> createBrowserWindow(
        const std::optional<Url>& url, const std::optional<WebViewConfiguration>& configuration, bool isPrimary,
        bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash);
    std::shared_ptr<BrowserWindowController> activeBrowserWindow() const;
    const std::vector<std::shared_ptr<BrowserWindowController>>& windowControllers() const {
        return windowControllers_;
    }

    void browserWindowDidClose(BrowserWindowController& window) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        const std::optional<WebViewConfiguration>& configuration) override;
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(BrowserWindowController& window,
                                                                    const WebViewConfiguration& configuration,
                                                                    PopupSize size) override;

private:
    void applicationDidFinishLaunching();
    void applicationShouldHandleReopen();
    // Shows the controller as the first tab of a new tab-group window.
    void showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller);
    void forgetEmptyGroups();

    Glib::RefPtr<Gtk::Application> application_;
    std::shared_ptr<KeyValueStore> preferences_;
    AppSettings settings_;
    std::vector<std::shared_ptr<BrowserWindowController>> windowControllers_;
    std::vector<std::unique_ptr<TabGroupWindow>> tabGroups_;
    std::shared_ptr<AutomationProbe> automationProbe_;
    bool hasLaunched_ = false;
};

}  // namespace quendra
