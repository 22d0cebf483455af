#pragma once

#include <webkit/webkit.h>

#include <string>

namespace quendra {

// What a new web view is built from. A view opened by a page must share its opener's
// settings (user agent, script permissions) and be related to it, or the engine will
// not hand the new window its request; a view of its own uses the persistent session
// that every window shares.
class WebViewConfiguration {
public:
    // The shared configuration of every window opened without one.
    static WebViewConfiguration makeDefault();
    // The configuration the engine asks for when `opener` opens a window.
    static WebViewConfiguration relatedTo(WebKitWebView* opener);

    WebViewConfiguration(const WebViewConfiguration& other);
    WebViewConfiguration& operator=(const WebViewConfiguration& other);
    ~WebViewConfiguration();

    // A new web view with its own content manager (so page messages can be told apart
    // by window), floating as GTK hands out new widgets.
    WebKitWebView* createWebView() const;
    WebKitNetworkSession* networkSession() const;

private:
    WebViewConfiguration(WebKitSettings* settings, WebKitNetworkSession* session, WebKitWebView* relatedView);

    WebKitSettings* settings_ = nullptr;
    WebKitNetworkSession* session_ = nullptr;
    WebKitWebView* relatedView_ = nullptr;
};

}  // namespace quendra
