#pragma once

#include <memory>
#include <optional>

#include "core/url.hpp"

namespace quendra {

class BrowserWindowController;
class WebEngineView;

struct PopupSize {
    double width = 0;
    double height = 0;
};

// How a browser window reports to the application controller. The window holds its
// delegate weakly; every call arrives on the main thread.
class BrowserWindowDelegate {
  public:
    virtual ~BrowserWindowDelegate() = default;

    virtual void browserWindowDidClose(BrowserWindowController& window) = 0;
    // A link or script asks for a new tab. With a web view (the one the engine built for
    // the page's request) the engine loads the request into it itself, so no URL is loaded.
    virtual std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        std::shared_ptr<WebEngineView> webView) = 0;
    // A page's pop-up, shown at once.
    virtual std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController& window, std::shared_ptr<WebEngineView> webView,
        PopupSize size) = 0;
};

}  // namespace quendra
