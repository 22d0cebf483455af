/*
 * Builds web views from three counted references: settings, a network session and, for windows a
 * page opened, the opener's view. Default configurations share one settings object and one
 * session, both created on first use, while related ones take both from the opener. Copies point
 * at the same objects, and each copy releases its own references in its destructor. createWebView
 * picks its construction properties by whether an opener is present.
 */
#include "app/browser/web_view_configuration.hpp"

#include <glib.h>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// The lambda runs on the first call only, and the session it returns is never released here, so it
// lasts for the whole run. Data and cache go to separate per-user directories, each ending in the
// application's identifier.
WebKitNetworkSession* sharedNetworkSession() {
    static WebKitNetworkSession* session = [] {
        const std::string id(AppConfig::bundleIdentifier());
        gchar* dataDir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
        gchar* cacheDir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
        WebKitNetworkSession* created = webkit_network_session_new(dataDir, cacheDir);
        g_free(dataDir);
        g_free(cacheDir);
        return created;
    }();
    return session;
}

WebKitSettings* sharedSettings() {
    static WebKitSettings* settings = [] {
        const std::string userAgent(AppConfig::desktopUserAgent);
        return webkit_settings_new_with_settings("user-agent", userAgent.c_str(),
                                                 "javascript-can-open-windows-automatically", TRUE,
                                                 "enable-javascript", TRUE, "enable-developer-extras",
                                                 FALSE, nullptr);
    }();
    return settings;
}

// Null passes through, since a default configuration has no related view.
template <typename T>
T* ref(T* object) {
    return object ? static_cast<T*>(g_object_ref(object)) : nullptr;
}

template <typename T>
void unref(T* object) {
    if (object) g_object_unref(object);
}

}  // namespace

WebViewConfiguration::WebViewConfiguration(WebKitSettings* settings, WebKitNetworkSession* session,
                                           WebKitWebView* relatedView)
    : settings_(ref(settings)), session_(ref(session)), relatedView_(ref(relatedView)) {}

WebViewConfiguration::WebViewConfiguration(const WebViewConfiguration& other)
    : WebViewConfiguration(other.settings_, other.session_, other.relatedView_) {}

// The copy takes its references before the swap and its destructor then releases the old ones, so
// an object held by both sides never drops to zero in between.
WebViewConfiguration& WebViewConfiguration::operator=(const WebViewConfiguration& other) {
    if (this != &other) {
        WebViewConfiguration copy(other);
        std::swap(settings_, copy.settings_);
        std::swap(session_, copy.session_);
        std::swap(relatedView_, copy.relatedView_);
    }
    return *this;
}

WebViewConfiguration::~WebViewConfiguration() {
    unref(settings_);
    unref(session_);
    unref(relatedView_);
}

WebViewConfiguration WebViewConfiguration::makeDefault() {
    return WebViewConfiguration(sharedSettings(), sharedNetworkSession(), nullptr);
}

WebViewConfiguration WebViewConfiguration::relatedTo(WebKitWebView* opener) {
    return WebViewConfiguration(webkit_web_view_get_settings(opener), webkit_web_view_get_network_session(opener),
                                opener);
}

WebKitNetworkSession* WebViewConfiguration::networkSession() const { return session_; }

WebKitWebView* WebViewConfiguration::createWebView() const {
    WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
    GObject* view = nullptr;
    if (relatedView_) {
        // The network session comes with the related view.
        view = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView_, "settings", settings_,
                                     "user-content-manager", contentManager, nullptr));
    } else {
        view = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_, "settings", settings_,
                                     "user-content-manager", contentManager, nullptr));
    }
    // The view took its own reference during construction, so the creating one is dropped here and
    // the view is left as owner.
    g_object_unref(contentManager);
    return WEBKIT_WEB_VIEW(view);
}

}  // namespace quendra
