#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/web_view_configuration.hpp"
#include "core/url.hpp"
#include "core/web_auth_snapshot.hpp"

namespace quendra {

class BrowserWindowController;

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
    // A link or script asks for a new tab. With a configuration the engine loads the
    // request into the new web view itself, so no URL is loaded.
    virtual std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& window, const std::optional<Url>& url,
        const std::optional<WebViewConfiguration>& configuration) = 0;
    virtual std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController& window, const WebViewConfiguration& configuration,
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
    virtual void browserWindowDidAcceptQuickSignInOffer(BrowserWindowController&) {}
    virtual void browserWindowDidDismissQuickSignInOffer(BrowserWindowController&,
                                                         bool /*permanently*/) {}
};

}  // namespace quendra
