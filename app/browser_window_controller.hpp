#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app/browser_window_delegate.hpp"
#include "app/web_engine_view.hpp"
#include "app/web_view_configuration.hpp"
#include "core/app_settings.hpp"
#include "core/url.hpp"

namespace quendra {

class TabGroupWindow;

// One browser window: a tab of a tab group, or a small pop-up window of its own. It
// owns its web view, toolbar row and overlays; the application controller keeps it
// alive until it closes.
class BrowserWindowController : public std::enable_shared_from_this<BrowserWindowController> {
  public:
    struct Options {
        std::optional<Url> url;
        WebViewConfiguration configuration;
        bool isPrimaryWindow = false;
        bool isPopupWindow = false;
        std::optional<PopupSize> popupSize;
        bool showSplash = false;
    };

    BrowserWindowController(Options options, AppSettings& settings);
    ~BrowserWindowController();
    BrowserWindowController(const BrowserWindowController&) = delete;
    BrowserWindowController& operator=(const BrowserWindowController&) = delete;

    void setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Places the window: as a page of `group` after `after`, or, for a pop-up, in a
    // window of its own.
    void attachToGroup(TabGroupWindow& group, BrowserWindowController* after, bool select);
    void presentPopup(Gtk::Application& application);
    // The platform window showing this controller, if it has one.
    Gtk::Window* window() const;
    TabGroupWindow* tabGroup() const { return group_; }
    // Shows and focuses the window, selecting this tab.
    void present();
    void close();
    // Called once when the window or tab is closing; tells the delegate.
    void windowWillClose();
    // True when this controller is what the user is looking at in the active window.
    bool isKey() const;

    bool isPrimaryWindow() const { return isPrimaryWindow_; }
    bool isPopupWindow() const { return isPopupWindow_; }
    WebEngineView& webView() { return *webView_; }
    Gtk::Widget& rootWidget() { return root_; }
    std::optional<Url> currentURL() const;

    void navigateToAppPath(const std::string& path);
    void reloadPage(bool bypassCache);
    void retryLoad();
    void goBack();
    void goForward();
    void setToolbarVisible(bool visible);

  private:
    void setupToolbar();
    void setupLayout();
    void setupObservers();
    void load(const Url& url);
    void updateNavigationButtons();
    void updateLoadingState();
    void updateProgress(double progress);
    void updateTitle();

    const bool isPrimaryWindow_;
    const bool isPopupWindow_;
    const std::optional<PopupSize> popupSize_;
    AppSettings& settings_;
    std::weak_ptr<BrowserWindowDelegate> delegate_;
    const std::shared_ptr<WebEngineView> webView_;

    Gtk::Box root_{Gtk::Orientation::VERTICAL};
    Gtk::Box toolbar_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button backButton_;
    Gtk::Button forwardButton_;
    Gtk::Button reloadButton_;
    Gtk::Overlay overlay_;
    Gtk::ProgressBar progressBar_;

    TabGroupWindow* group_ = nullptr;
    std::unique_ptr<Gtk::Window> popupWindow_;
    bool hasCompletedInitialLoad_ = false;
    bool closed_ = false;
};

}  // namespace quendra
