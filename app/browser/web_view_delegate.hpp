#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/browser/browser_window_delegate.hpp"
#include "app/browser/web_engine_view.hpp"
#include "core/base/url.hpp"
#include "core/configuration/app_settings.hpp"

namespace quendra {

// Answers everything a window's web view asks: where navigations go, which responses
// are saved, how new windows open, what a failed load shows, and the page's panels
// and permission requests. The window carries out what reaches beyond its web view
// through the callbacks.
class WebViewDelegate {
  public:
    // `dialogParent` gives the window dialogs are modal on (none: the application).
    WebViewDelegate(WebEngineView& view, AppSettings& settings, bool isPrimaryWindow,
                    std::function<Gtk::Window*()> dialogParent);
    WebViewDelegate(const WebViewDelegate&) = delete;
    WebViewDelegate& operator=(const WebViewDelegate&) = delete;

    bool hasCompletedInitialLoad() const { return hasCompletedInitialLoad_; }

    // A new window's view, not yet shown; false when it could not be placed.
    std::function<bool(const Url& url, std::shared_ptr<WebEngineView> view)> onOpenNewTab;
    std::function<bool(std::shared_ptr<WebEngineView> view, PopupSize size)> onOpenPopup;
    std::function<void()> onCloseRequested;
    // A page began to show in the view.
    std::function<void()> onCommitted;
    std::function<void(bool visible)> onOfflineScreenChanged;
    std::function<void()> onDismissSplash;
    std::function<void(const std::shared_ptr<WebEngineDownload>&)> onDownloadStarted;
    // Hands an address to the desktop; the default browser unless replaced.
    std::function<void(const Url& url)> onOpenExternally;

  private:
    PolicyAnswer decideAction(const NavigationActionInfo& action);
    PolicyAnswer decideResponse(const NavigationResponseInfo& response) const;
    void handleProvisionalFailure(const LoadError& error);
    WebEngineView* createWebView(const std::optional<Url>& url,
                                 const WebViewConfiguration& configuration);
    void placeNewWindow(std::shared_ptr<WebEngineView> view, std::optional<Url> url,
                        const WindowFeatures& features);
    void forgetPending(const std::shared_ptr<WebEngineView>& view);
    void handleMediaPermission(const MediaPermissionRequest& request, MediaPermissionAnswer answer);

    WebEngineView& view_;
    AppSettings& settings_;
    const bool isPrimaryWindow_;
    std::function<Gtk::Window*()> dialogParent_;
    bool hasCompletedInitialLoad_ = false;
    // Views the engine asked for whose window is settled when the engine is ready to show
    // them.
    std::vector<std::shared_ptr<WebEngineView>> pendingViews_;
};

}  // namespace quendra
