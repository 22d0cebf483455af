/*
 * Connects a web view's callbacks to the navigation and load-failure policies, and turns their
 * decisions into engine answers or calls on the window's own callbacks. Navigations and responses
 * are answered at once. A window opened by a page takes two steps: createWebView parks the new
 * view in pendingViews_, and placeNewWindow hands it over when the engine is ready to show it,
 * then forgets it. File panels, script dialogs and media questions go on to PageDialogs with the
 * engine's answer function.
 */
#include "app/browser/web_view_delegate.hpp"

#include <type_traits>
#include <variant>

#include "app/base/desktop_launcher.hpp"
#include "app/browser/page_dialogs.hpp"
#include "app/browser/web_engine_download.hpp"
#include "core/browser/load_failure_policy.hpp"
#include "core/browser/navigation_policy.hpp"

namespace quendra {

// The lambdas look up onCommitted, onDismissSplash and the others when they run, not when they are
// installed, so the window can assign its callbacks after construction. They capture this, so the
// delegate must stay at one address, which the deleted copy operations ensure.
WebViewDelegate::WebViewDelegate(WebEngineView& view, AppSettings& settings, bool isPrimaryWindow,
                                 std::function<Gtk::Window*()> dialogParent)
    : onOpenExternally([](const Url& url) { DesktopLauncher::openURI(url.text()); }),
      view_(view),
      settings_(settings),
      isPrimaryWindow_(isPrimaryWindow),
      dialogParent_(std::move(dialogParent)) {
    // The view belongs to the window that owns this delegate, so these never outlive it.
    view_.onActionPolicy = [this](const NavigationActionInfo& action) {
        return decideAction(action);
    };
    view_.onResponsePolicy = [this](const NavigationResponseInfo& response) {
        return decideResponse(response);
    };
    view_.onDownloadStarted = [this](const std::shared_ptr<WebEngineDownload>& download) {
        if (onDownloadStarted) {
            onDownloadStarted(download);
        } else {
            // With no listener nobody would follow or finish the download, so it is stopped.
            download->cancel();
        }
    };
    view_.onCommitted = [this] {
        if (onOfflineScreenChanged) onOfflineScreenChanged(false);
        if (onCommitted) onCommitted();
    };
    view_.onFinished = [this] {
        // Set on the first finished load and not cleared afterwards; handleProvisionalFailure
        // passes it to the failure policy, which can thus tell a failed start from a later
        // failure.
        hasCompletedInitialLoad_ = true;
        if (onOfflineScreenChanged) onOfflineScreenChanged(false);
        if (onDismissSplash) onDismissSplash();
    };
    view_.onProvisionalFailure = [this](const LoadError& error) {
        handleProvisionalFailure(error);
    };
    view_.onCreateWebView = [this](const std::optional<Url>& url,
                                   const WebViewConfiguration& configuration) {
        return createWebView(url, configuration);
    };
    view_.onClose = [this] {
        // A page never closes the window the application opened first.
        if (!isPrimaryWindow_ && onCloseRequested) onCloseRequested();
    };
    view_.onOpenPanel = [this](const OpenPanelRequest& request, OpenPanelAnswer answer) {
        // The parent is asked for at each request, so the dialog is modal on whatever window
        // dialogParent_ gives at that moment.
        PageDialogs::runOpenPanel(dialogParent_(), request, std::move(answer));
    };
    view_.onScriptDialog = [this](const ScriptDialogRequest& request, ScriptDialogAnswer answer) {
        PageDialogs::runScriptDialog(dialogParent_(), request, std::move(answer));
    };
    view_.onMediaPermission = [this](const MediaPermissionRequest& request,
                                     MediaPermissionAnswer answer) {
        handleMediaPermission(request, std::move(answer));
    };
}

PolicyAnswer WebViewDelegate::decideAction(const NavigationActionInfo& action) {
    const NavigationDecision decision = action.hasTargetFrame
                                            ? NavigationPolicy::decideMainFrameNavigation(
                                                  action.url, action.isTargetFrameMain,
                                                  action.isLinkActivated, action.shouldDownload)
                                            : NavigationPolicy::decideNewWindowAction(action.url);
    return std::visit(
        [this](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // The address is handed over first, then the navigation is cancelled so that the same
            // page does not also load in this view.
            if constexpr (std::is_same_v<T, NavigationDecision::OpenInExternalBrowser>) {
                onOpenExternally(value.url);
                return PolicyAnswer::cancel;
            } else if constexpr (std::is_same_v<T, NavigationDecision::AllowInCurrentWebView>) {
                return PolicyAnswer::allow;
            } else if constexpr (std::is_same_v<T, NavigationDecision::Download>) {
                return PolicyAnswer::download;
            } else {
                // Every alternative not named above ends here, so one added to the variant later
                // is refused until it gets its own branch.
                return PolicyAnswer::cancel;
            }
        },
        decision.value);
}

PolicyAnswer WebViewDelegate::decideResponse(const NavigationResponseInfo& response) const {
    return NavigationPolicy::shouldDownloadResponse(response.mimeType, response.contentDisposition,
                                                    response.canShowMimeType)
               ? PolicyAnswer::download
               : PolicyAnswer::allow;
}

void WebViewDelegate::handleProvisionalFailure(const LoadError& error) {
    const LoadFailureResponse response =
        LoadFailurePolicy::decide(error.isCancelled, error.isInterruptedByPolicyChange,
                                  error.isNetworkLevel, hasCompletedInitialLoad_);
    // An ignored failure leaves both the splash and the offline screen as they are. Any other
    // response dismisses the splash, and only dismissSplashAndShowOffline goes on to show the
    // offline screen.
    if (response == LoadFailureResponse::ignore) return;
    if (onDismissSplash) onDismissSplash();
    if (response == LoadFailureResponse::dismissSplashAndShowOffline && onOfflineScreenChanged) {
        onOfflineScreenChanged(true);
    }
}

WebEngineView* WebViewDelegate::createWebView(const std::optional<Url>& url,
                                              const WebViewConfiguration& configuration) {
    // Without anyone to open windows the engine opens nothing.
    if (!onOpenNewTab || !onOpenPopup) return nullptr;
    auto view = std::make_shared<WebEngineView>(configuration);
    // The page's requested size is only known once the engine is ready to show the view.
    view->onReadyToShow = [this, weakView = std::weak_ptr<WebEngineView>(view),
                           url](const WindowFeatures& features) {
        // The view owns this callback, so a shared pointer captured in it would keep the view
        // alive in a cycle; the weak one is locked only for the duration of the call.
        if (auto pending = weakView.lock()) placeNewWindow(pending, url, features);
    };
    // The engine gets a raw pointer, so this entry is what keeps the view alive between the return
    // and onReadyToShow.
    pendingViews_.push_back(view);
    return view.get();
}

void WebViewDelegate::placeNewWindow(std::shared_ptr<WebEngineView> view, std::optional<Url> url,
                                     const WindowFeatures& features) {
    // Taken by value: this drops the callback that called us, with what it held.
    view->onReadyToShow = nullptr;
    // Width and height stay empty when the page asked for none. The tab setting is read here, at
    // placement, so a change applies to the next window opened.
    const NavigationDecision decision = NavigationPolicy::decideNewWindow(
        url, features.width, features.height, settings_.openLinksInTabs());
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // Both window callbacks were checked in createWebView before the view was made, so
            // they are called here without another test.
            if constexpr (std::is_same_v<T, NavigationDecision::OpenInNewAppTab>) {
                onOpenNewTab(value.url, view);
            } else if constexpr (std::is_same_v<T, NavigationDecision::OpenInPopupWindow>) {
                onOpenPopup(view, PopupSize{value.width, value.height});
            } else if constexpr (std::is_same_v<T, NavigationDecision::OpenInExternalBrowser>) {
                // The view is given to nobody in this case, so it goes away once forgetPending
                // lets go of it.
                onOpenExternally(value.url);
            }
        },
        decision.value);
    forgetPending(view);
}

// `view` must not refer to an element of pendingViews_: std::erase would change that element
// before `keep` copies it. placeNewWindow passes its own shared pointer.
void WebViewDelegate::forgetPending(const std::shared_ptr<WebEngineView>& view) {
    // Released from idle: the engine is still inside this view's signal.
    std::erase(pendingViews_, view);
    // The empty body is enough, because the captured copy does the work: it holds the view until
    // the main loop has run the handler once and destroyed it.
    Glib::signal_idle().connect_once([keep = view] {});
}

void WebViewDelegate::handleMediaPermission(const MediaPermissionRequest& request,
                                            MediaPermissionAnswer answer) {
    // Internal hosts are granted at once, without a dialog; for the rest the answer function moves
    // on to the dialog. The host is that of the page showing in the view, as
    // handlePermissionRequest fills it in, and may be empty.
    if (NavigationPolicy::isInternalHost(request.originHost)) {
        answer(true);
        return;
    }
    PageDialogs::askMediaPermission(dialogParent_(), request, std::move(answer));
}

}  // namespace quendra
