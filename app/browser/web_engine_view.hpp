#pragma once

#include <gtkmm.h>
#include <webkit/webkit.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser/web_view_configuration.hpp"
#include "core/base/url.hpp"

namespace quendra {

class WebEngineDownload;

enum class PolicyAnswer { allow, cancel, download };

// A navigation the engine is about to perform. Without a target frame the page asks for
// a new window (a blank-target link or a script opening one).
struct NavigationActionInfo {
    std::optional<Url> url;
    bool hasTargetFrame = true;
    bool isTargetFrameMain = true;
    bool isLinkActivated = false;
    bool shouldDownload = false;
};

struct NavigationResponseInfo {
    // The Content-Type as sent, parameters included; the engine's type otherwise.
    std::optional<std::string> mimeType;
    std::optional<std::string> contentDisposition;
    bool canShowMimeType = true;
    bool isMainFrame = true;
};

// Why a load failed, reduced to what the window reacts to.
struct LoadError {
    // The request was dropped because another navigation replaced it.
    bool isCancelled = false;
    // The navigation turned into a download; the engine reports the abandoned page load.
    bool isInterruptedByPolicyChange = false;
    // The network could not deliver the page (no route, refused, DNS, TLS, time-out).
    bool isNetworkLevel = false;
    std::string message;
};

// What a page asked of a window it opened; known once the engine is ready to show it.
struct WindowFeatures {
    std::optional<double> width;
    std::optional<double> height;
};

struct OpenPanelRequest {
    bool allowsDirectories = false;
    bool allowsMultipleSelection = false;
};
// The chosen files, or none when the user cancelled.
using OpenPanelAnswer = std::function<void(std::optional<std::vector<std::filesystem::path>>)>;

struct ScriptDialogRequest {
    enum class Kind { alert, confirm, prompt };
    Kind kind = Kind::alert;
    std::string message;
    std::string defaultText;
};
// confirmed: "OK" was pressed; text: the prompt's field when confirmed.
struct ScriptDialogReply {
    bool confirmed = false;
    std::optional<std::string> text;
};
using ScriptDialogAnswer = std::function<void(ScriptDialogReply)>;

struct MediaPermissionRequest {
    std::optional<std::string> originHost;
    bool isForMicrophone = false;
    bool isForCamera = false;
};
// true grants; false leaves the request to the user, who is asked by the caller.
using MediaPermissionAnswer = std::function<void(bool granted)>;

struct ScriptMessage {
    std::string handlerName;
    // The posted object as JSON text.
    std::string bodyJSON;
    // Host of the page showing in this view when the message arrived.
    std::optional<std::string> pageHost;
};

// A script's result as JSON text, or the engine's error message.
struct ScriptResult {
    std::optional<std::string> valueJSON;
    std::optional<std::string> error;
};

enum class UserScriptInjectionTime { documentStart, documentEnd };

enum class EditingCommand { undo, redo, cut, copy, paste, pasteAsPlainText, selectAll };

// The one place the application meets the browser engine: a web view with its
// configuration, its policy and UI callbacks, downloads, scripts, find and print.
// Every callback runs on the main thread; every engine request handed to a callback is
// answered exactly once (requests whose answer function is dropped are cancelled).
class WebEngineView {
  public:
    explicit WebEngineView(const WebViewConfiguration& configuration);
    ~WebEngineView();
    WebEngineView(const WebEngineView&) = delete;
    WebEngineView& operator=(const WebEngineView&) = delete;

    Gtk::Widget& widget() { return *widget_; }
    // The configuration a page-opened window must be built from.
    WebViewConfiguration relatedConfiguration() const;

    // Appearance and input.
    void setDrawsBackground(bool draws);
    void setZoomLevel(double level);
    double zoomLevel() const;

    // Loading.
    void load(const Url& url);
    void reload();
    void reloadFromOrigin();
    void stopLoading();
    void goBack();
    void goForward();

    // Observed state.
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    double estimatedProgress() const;
    std::string title() const;
    std::optional<Url> url() const;

    // Page scripts.
    // `world` empty: the page's own script world; otherwise a named world the page's
    // scripts cannot see.
    void addUserScript(const std::string& source, UserScriptInjectionTime time, bool mainFrameOnly,
                       const std::string& world = {});
    void addScriptMessageHandler(const std::string& name,
                                 std::function<void(const ScriptMessage&)> handler,
                                 const std::string& world = {});
    void removeScriptMessageHandler(const std::string& name);
    void evaluateJavaScript(const std::string& script,
                            std::function<void(ScriptResult)> completion);

    // Find: case-insensitive, wrapping. Asking again for the same text steps to the next
    // or previous match. An empty query ends the search.
    void find(const std::string& query, bool backwards);
    void finishFind();
    // Fit to page width, centred, 36-point margins, with the print dialog; the choices
    // made there are kept for the next print of the run.
    void print(Gtk::Window* parent);

    // Editing in the page, as the Edit menu asks for it.
    void executeEditingCommand(EditingCommand command);

    // Every kind of website data the persistent store holds, modified in the last
    // `timespan` (zero: all of it).
    static void clearWebsiteData(const WebViewConfiguration& configuration, GTimeSpan timespan,
                                 std::function<void()> completion);
    // The memory, disk, fetch and offline-application caches only: cookies and storage
    // stay, so the Adviser stays signed in.
    static void clearWebsiteCaches(const WebViewConfiguration& configuration,
                                   std::function<void()> completion);

    // Policy and UI delegate.
    std::function<PolicyAnswer(const NavigationActionInfo&)> onActionPolicy;
    std::function<PolicyAnswer(const NavigationResponseInfo&)> onResponsePolicy;
    std::function<void(const std::shared_ptr<WebEngineDownload>&)> onDownloadStarted;
    std::function<void()> onCommitted;
    std::function<void()> onFinished;
    std::function<void(const LoadError&)> onProvisionalFailure;
    // Answer a view built from `configuration` (not yet shown) or none.
    std::function<WebEngineView*(const std::optional<Url>& url,
                                 const WebViewConfiguration& configuration)>
        onCreateWebView;
    // On a view returned from onCreateWebView: the engine has settled its window's features.
    std::function<void(const WindowFeatures&)> onReadyToShow;
    std::function<void()> onClose;
    std::function<void(const OpenPanelRequest&, OpenPanelAnswer)> onOpenPanel;
    std::function<void(const ScriptDialogRequest&, ScriptDialogAnswer)> onScriptDialog;
    std::function<void(const MediaPermissionRequest&, MediaPermissionAnswer)> onMediaPermission;
    std::function<void()> onWebProcessTerminated;
    // The document the page scripts ran in is gone: another one was committed, or the page's
    // process ended. Nothing asked of the old one will be answered.
    std::function<void()> onDocumentDiscarded;

    // Observed properties.
    std::function<void()> onBackForwardChanged;
    std::function<void()> onIsLoadingChanged;
    std::function<void(double progress)> onProgressChanged;
    std::function<void()> onTitleChanged;
    std::function<void()> onURIChanged;

  private:
    static gboolean handleDecidePolicy(WebKitWebView*, WebKitPolicyDecision*,
                                       WebKitPolicyDecisionType, gpointer);
    static void handleLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean handleLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static GtkWidget* handleCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static void handleReadyToShow(WebKitWebView*, gpointer);
    static void handleClose(WebKitWebView*, gpointer);
    static gboolean handleRunFileChooser(WebKitWebView*, WebKitFileChooserRequest*, gpointer);
    static gboolean handleScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean handlePermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer);
    static void handleWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                           gpointer);
    static void handleDownloadStarted(WebKitNetworkSession*, WebKitDownload*, gpointer);
    static void handleScriptMessage(WebKitUserContentManager*, JSCValue*, gpointer);

    static void clearData(const WebViewConfiguration& configuration, WebKitWebsiteDataTypes types,
                          GTimeSpan timespan, std::function<void()> completion);
    void connectSignals();
    void watchFrameLinks();
    // True once for a link a sub-frame reported following.
    bool takePendingFrameLink(const std::string& address);
    template <std::function<void()> WebEngineView::*callback>
    void connectNotify(const char* signal);
    PolicyAnswer decideAction(WebKitNavigationPolicyDecision* decision, bool isNewWindow);
    PolicyAnswer decideResponse(WebKitResponsePolicyDecision* decision);

    WebKitWebView* webView_;
    Gtk::Widget* widget_;
    bool currentLoadFailed_ = false;
    gulong frameLinkSignal_ = 0;
    std::deque<std::string> pendingFrameLinks_;
    // The opener web view's size and its window's, as a widget and on screen, when the engine
    // asked for this view.
    std::array<std::pair<int, int>, 3> openerSizes_{};
    struct MessageHandler {
        std::string name;
        std::string world;
        std::function<void(const ScriptMessage&)> handler;
        gulong signalId = 0;
        WebEngineView* owner = nullptr;
    };
    std::vector<std::unique_ptr<MessageHandler>> messageHandlers_;
};

}  // namespace quendra
