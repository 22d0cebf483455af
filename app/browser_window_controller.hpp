#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app/browser_window_delegate.hpp"
#include "app/download_manager.hpp"
#include "app/download_toast_view.hpp"
#include "app/find_bar_view.hpp"
#include "app/offline_overlay_view.hpp"
#include "app/web_engine_view.hpp"
#include "app/web_view_delegate.hpp"
#include "core/app_settings.hpp"
#include "core/url.hpp"

namespace quendra {

class SplashOverlayView;
class TabGroupWindow;

// One browser window: a tab of a tab group, or a small pop-up window of its own. It
// owns its web view, toolbar row and overlays; the application controller keeps it
// alive until it closes.
class BrowserWindowController : public std::enable_shared_from_this<BrowserWindowController> {
  public:
    struct Options {
        std::optional<Url> url;
        std::shared_ptr<WebEngineView> webView;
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
    // Moves this tab into another group's window.
    void moveToGroup(TabGroupWindow& group);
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
    WebViewDelegate& webViewDelegate() { return webViewDelegate_; }
    DownloadManager& downloadManager() { return *downloadManager_; }
    DownloadToastView& downloadToast() { return downloadToast_; }
    Gtk::Widget& rootWidget() { return root_; }
    std::optional<Url> currentURL() const;

    void navigateToAppPath(const std::string& path);
    void reloadPage(bool bypassCache);
    void retryLoad();
    void goBack();
    void goForward();
    void setToolbarVisible(bool visible);

    void showFindBar();
    void performFind(const std::string& query, bool backwards);
    void printCurrentPage();
    void copyCurrentURL();
    void openCurrentURLInBrowser();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    double zoomLevel() const { return webView_->zoomLevel(); }

    void showOfflineView();
    void hideOfflineView();
    bool isShowingOfflineView() const { return offlineView_.get_visible(); }
    bool isShowingSplash() const { return splashView_ != nullptr; }
    void dismissSplashIfNeeded();

  private:
    void setupToolbar();
    void setupLayout(bool showSplash);
    void setupObservers();
    void setupWebViewDelegate();
    void setupDownloadCallbacks();
    void clearPageSelection();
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
    WebViewDelegate webViewDelegate_;
    const std::shared_ptr<DownloadManager> downloadManager_ = std::make_shared<DownloadManager>();

    Gtk::Box root_{Gtk::Orientation::VERTICAL};
    Gtk::Box toolbar_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Box navSegment_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Button backButton_;
    Gtk::Button forwardButton_;
    Gtk::Button reloadButton_;
    Gtk::Overlay overlay_;
    Gtk::ProgressBar progressBar_;
    DownloadToastView downloadToast_;
    FindBarView findBar_;
    OfflineOverlayView offlineView_;
    // Owned by the overlay until it has faded out and removed itself.
    SplashOverlayView* splashView_ = nullptr;
    sigc::connection splashSafetyTimer_;

    TabGroupWindow* group_ = nullptr;
    std::unique_ptr<Gtk::Window> popupWindow_;
    // The engine forgets the page's address when its web process ends; a retry must not.
    std::optional<Url> lastPageURL_;
    bool closed_ = false;
};

}  // namespace quendra
