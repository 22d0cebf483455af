#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/base/url.hpp"
#include "core/security/web_auth_snapshot.hpp"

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

    // The page's bridge.
    virtual void browserWindowDidReceiveAuthSnapshot(BrowserWindowController&,
                                                     const WebAuthSnapshot&) {}
    virtual void browserWindowDidSubmitLogin(BrowserWindowController&, const std::string& /*email*/,
                                             const std::string& /*password*/) {}
    virtual void browserWindowDidReceiveAuthToken(BrowserWindowController&) {}

    // The lock overlay, the offer banner and the toolbar.
    virtual void browserWindowDidRequestUnlock(BrowserWindowController&) {}
    virtual void browserWindowDidRequestSignOutFromLock(BrowserWindowController&) {}
    virtual void browserWindowDidRequestLock(BrowserWindowController&) {}
    virtual void browserWindowDidRequestQuickSignIn(BrowserWindowController&) {}
    virtual void browserWindowDidRequestSettings(BrowserWindowController&) {}
    // The toolbar's meeting button.
    virtual void browserWindowDidToggleMeetingDrawer(BrowserWindowController&) {}
    virtual void browserWindowDidAcceptQuickSignInOffer(BrowserWindowController&) {}
    virtual void browserWindowDidDismissQuickSignInOffer(BrowserWindowController&,
                                                         bool /*permanently*/) {}
};

}  // namespace quendra
