/*
 * Wraps a WebKitGTK web view in a C++ object whose owner sets callbacks for what it wants to hear
 * about. The engine's C signals arrive in static handlers, which recover the object from the user
 * data pointer, turn engine types into the app's own and call the matching callback if one is set.
 * Navigation and response decisions are answered within the signal, while scripts and data
 * clearing answer later through a completion held on the heap. State kept between signals covers
 * links clicked in sub-frames, whether the current load failed, and the opener's sizes for a new
 * window.
 */
#include "app/browser/web_engine_view.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/browser/web_engine_download.hpp"
#include "platform/base/debug_log.hpp"

namespace quendra {
namespace {

// Names under which data is hung on engine objects: on a web view the WebEngineView that wraps it,
// on a download its wrapper, and on a network session the mark that its downloads are already
// watched.
constexpr const char* engineViewKey = "quendra-engine-view";
constexpr const char* engineDownloadKey = "quendra-engine-download";
constexpr const char* downloadsConnectedKey = "quendra-downloads-connected";

// The engine does not say which frame a navigation targets. A script in a world of our
// own, which pages cannot reach, reports each link a sub-frame is about to follow in
// itself; the click's message arrives before the navigation it starts.
constexpr const char* frameWorld = "quendra-frames";
// The script below posts to this handler by its literal name, so the two must be changed together.
constexpr const char* frameLinkHandler = "quendraFrameLink";
// Does nothing in the top document. It listens in the capture phase, so it runs before the
// handlers on the link itself. Links aimed at another frame or a new window are left out, since
// their navigation does not replace this frame. The href property is posted rather than the
// attribute because it is the resolved absolute address, the form in which the navigation request
// reports it.
constexpr const char* frameLinkScript = R"(
if (window.top !== window) {
  document.addEventListener("click", (event) => {
    const link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
    const target = link ? (link.getAttribute("target") || "").toLowerCase() : "";
    if (link && (target === "" || target === "_self" || target === window.name)) {
      window.webkit.messageHandlers.quendraFrameLink.postMessage(String(link.href));
    }
  }, true);
}
)";
// Links followed inside frames that are still waiting for their navigation.
constexpr std::size_t maxPendingFrameLinks = 16;

// Null and empty text both count as absent, so callers have a single case to test.
std::optional<std::string> optionalText(const char* text) {
    if (!text || !*text) return std::nullopt;
    return std::string(text);
}

// An address that cannot be read is never taken for the app's own: the callers treat it
// as foreign. The address itself is not logged, since it may carry a token.
std::optional<Url> parsedUrl(const char* text) {
    // A missing or empty address, as a view has before its first load, is ordinary and gives none
    // without a note in the log. Text that is present but does not parse is noted.
    if (!text || !*text) return std::nullopt;
    auto url = Url::parse(text);
    if (!url) DebugLog::note("address", "the engine reported an address that does not parse");
    return url;
}

// Gives null for a null view and also for one without the key, which includes a view whose
// WebEngineView has been destroyed, because the destructor clears it.
WebEngineView* engineViewOf(WebKitWebView* view) {
    return view ? static_cast<WebEngineView*>(g_object_get_data(G_OBJECT(view), engineViewKey))
                : nullptr;
}

// The engine reports a size for every new window: 100 x 100 for a blank-target link, and
// the opener's window size for a dimension a script left out. Only other values tell that
// the page asked for a size (requests below 100 are raised to 100 and read as none).
// The opener is its web view or its window, depending on how the page asked.
WindowFeatures requestedFeatures(const GdkRectangle& geometry,
                                 const std::array<std::pair<int, int>, 3>& openerSizes) {
    // The member pointer picks the dimension, so a width is compared with the openers' widths and
    // a height with their heights. With an opener 1440 wide and 900 high, a reported 600 x 900
    // gives a width of 600 and no height.
    const auto requested = [&](int value,
                               int std::pair<int, int>::*dimension) -> std::optional<double> {
        const bool isOpeners =
            std::any_of(openerSizes.begin(), openerSizes.end(),
                        [&](const auto& size) { return size.*dimension == value; });
        // The limit itself counts as not requested: 100 gives none and 101 gives 101.
        if (value <= 100 || isOpeners) return std::nullopt;
        return value;
    };
    return WindowFeatures{requested(geometry.width, &std::pair<int, int>::first),
                          requested(geometry.height, &std::pair<int, int>::second)};
}

// The error must not be null. A code has meaning only within its own domain, so the domain is
// tested before any code. An error from a domain not listed here carries its message and leaves
// the flags at their defaults.
LoadError loadErrorFrom(const GError* error) {
    LoadError result;
    result.message = error->message ? error->message : "";
    if (error->domain == WEBKIT_POLICY_ERROR) {
        result.isInterruptedByPolicyChange =
            error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
    } else if (error->domain == WEBKIT_NETWORK_ERROR) {
        // The flags are not exclusive: a cancelled network request comes out both cancelled and
        // network level, so a caller that treats cancelling apart has to test for it first.
        result.isCancelled = error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
        // An address the engine cannot load is the page's fault, not the network's.
        result.isNetworkLevel = error->code != WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL &&
                                error->code != WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST;
    } else if (error->domain == G_IO_ERROR) {
        result.isCancelled = error->code == G_IO_ERROR_CANCELLED;
        result.isNetworkLevel = true;
    } else if (error->domain == G_RESOLVER_ERROR || error->domain == G_TLS_ERROR ||
               error->domain == SOUP_SESSION_ERROR) {
        // Failures to resolve a host, to set up an encrypted connection or to talk HTTP all count
        // as network level whatever their code.
        result.isNetworkLevel = true;
    }
    return result;
}

}  // namespace

// Sinking the new widget's floating reference makes this object an owner of the web view until its
// destructor gives the reference back. The widget wrapper is built from the view, so the view must
// be initialised first, and members are initialised in the order in which the class declares them.
WebEngineView::WebEngineView(const WebViewConfiguration& configuration)
    : webView_(WEBKIT_WEB_VIEW(g_object_ref_sink(configuration.createWebView()))),
      widget_(Glib::wrap(GTK_WIDGET(webView_))) {
    // The way back from the engine's view to this object, used when the session reports a download
    // and knows the engine's view alone.
    g_object_set_data(G_OBJECT(webView_), engineViewKey, this);
    connectSignals();
    watchFrameLinks();
}

// Every handler that holds this object or one of its message entries as user data is disconnected
// before the memory goes, because the web view, its content manager and its history list are
// reference counted and may live on. The reference is dropped last, since the lines before it
// still reach those objects through the view.
WebEngineView::~WebEngineView() {
    WebKitUserContentManager* contentManager = webkit_web_view_get_user_content_manager(webView_);
    g_signal_handler_disconnect(contentManager, frameLinkSignal_);
    for (const auto& handler : messageHandlers_)
        g_signal_handler_disconnect(contentManager, handler->signalId);
    g_object_set_data(G_OBJECT(webView_), engineViewKey, nullptr);
    // Disconnecting by data covers the signals connected on the view itself, the notify lambdas
    // included. The history list is a separate object and needs its own call.
    g_signal_handlers_disconnect_by_data(webView_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(webView_), this);
    g_object_unref(webView_);
}

// The callback member is a template argument, so the lambda captures nothing and can be turned
// into the plain C function pointer that GObject needs. The member is read when the signal fires,
// so an owner may set or replace the callback after construction.
template <std::function<void()> WebEngineView::*callback>
void WebEngineView::connectNotify(const char* signal) {
    g_signal_connect(webView_, signal, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         auto* view = static_cast<WebEngineView*>(self);
                         if (view->*callback) (view->*callback)();
                     }),
                     this);
}

// Runs once, from the constructor. Handlers connected here on the view and its history list get
// this object as data, which is what the destructor later disconnects them by.
void WebEngineView::connectSignals() {
    g_signal_connect(webView_, "decide-policy", G_CALLBACK(handleDecidePolicy), this);
    g_signal_connect(webView_, "load-changed", G_CALLBACK(handleLoadChanged), this);
    g_signal_connect(webView_, "load-failed", G_CALLBACK(handleLoadFailed), this);
    g_signal_connect(webView_, "create", G_CALLBACK(handleCreate), this);
    g_signal_connect(webView_, "ready-to-show", G_CALLBACK(handleReadyToShow), this);
    g_signal_connect(webView_, "close", G_CALLBACK(handleClose), this);
    g_signal_connect(webView_, "run-file-chooser", G_CALLBACK(handleRunFileChooser), this);
    g_signal_connect(webView_, "script-dialog", G_CALLBACK(handleScriptDialog), this);
    g_signal_connect(webView_, "permission-request", G_CALLBACK(handlePermissionRequest), this);
    g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(handleWebProcessTerminated),
                     this);

    connectNotify<&WebEngineView::onTitleChanged>("notify::title");
    connectNotify<&WebEngineView::onURIChanged>("notify::uri");
    connectNotify<&WebEngineView::onIsLoadingChanged>("notify::is-loading");
    g_signal_connect(webView_, "notify::estimated-load-progress",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         auto* view = static_cast<WebEngineView*>(self);
                         if (view->onProgressChanged)
                             view->onProgressChanged(view->estimatedProgress());
                     }),
                     this);
    g_signal_connect(webkit_web_view_get_back_forward_list(webView_), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                    gpointer self) {
                         auto* view = static_cast<WebEngineView*>(self);
                         if (view->onBackForwardChanged) view->onBackForwardChanged();
                     }),
                     this);

    // Downloads start on the shared network session; each is handed to the view it
    // belongs to.
    WebKitNetworkSession* session = webkit_web_view_get_network_session(webView_);
    // Several views can share one session. The mark makes the first of them connect the handler;
    // without it a download would be wrapped and announced once per view. The handler gets no view
    // as data, because it stays connected after the view that added it is gone.
    if (session && !g_object_get_data(G_OBJECT(session), downloadsConnectedKey)) {
        g_object_set_data(G_OBJECT(session), downloadsConnectedKey, GINT_TO_POINTER(1));
        g_signal_connect(session, "download-started", G_CALLBACK(handleDownloadStarted), nullptr);
    }
}

// Sets up the sub-frame side of decideAction: the script is added for all frames at document
// start, so that its listener is in place before a link can be clicked, and the messages it posts
// are queued in pendingFrameLinks_.
void WebEngineView::watchFrameLinks() {
    WebKitUserContentManager* contentManager = webkit_web_view_get_user_content_manager(webView_);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        frameLinkScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, frameWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager, script);
    // The content manager keeps its own reference to the script, so the one made here is released.
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(contentManager, frameLinkHandler,
                                                                frameWorld);
    const std::string signal = std::string("script-message-received::") + frameLinkHandler;
    frameLinkSignal_ =
        g_signal_connect(contentManager, signal.c_str(),
                         G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
                             auto* view = static_cast<WebEngineView*>(self);
                             if (!jsc_value_is_string(value)) return;
                             char* href = jsc_value_to_string(value);
                             view->pendingFrameLinks_.push_back(href);
                             g_free(href);
                             // A click that the page cancels starts no navigation, so its entry is
                             // never taken. The limit keeps such leftovers from piling up: a 17th
                             // link pushes out the oldest, which is the least likely to be still
                             // waiting.
                             if (view->pendingFrameLinks_.size() > maxPendingFrameLinks) {
                                 view->pendingFrameLinks_.pop_front();
                             }
                         }),
                         this);
}

// Tells whether a sub-frame announced this address, and uses the announcement up. One entry is
// removed per call, so a link clicked twice is queued twice and answers two navigations, while a
// third to the same address finds nothing. The comparison is of exact text.
bool WebEngineView::takePendingFrameLink(const std::string& address) {
    const auto found = std::find(pendingFrameLinks_.begin(), pendingFrameLinks_.end(), address);
    if (found == pendingFrameLinks_.end()) return false;
    pendingFrameLinks_.erase(found);
    return true;
}

// The configuration for a window this view opens. The engine requires a view returned from its
// create signal to be related to the opener.
WebViewConfiguration WebEngineView::relatedConfiguration() const {
    return WebViewConfiguration::relatedTo(webView_);
}

// Opaque white when drawing, otherwise fully transparent, so that whatever lies behind the view
// shows through.
void WebEngineView::setDrawsBackground(bool draws) {
    const GdkRGBA color = draws ? GdkRGBA{1, 1, 1, 1} : GdkRGBA{0, 0, 0, 0};
    webkit_web_view_set_background_color(webView_, &color);
}

void WebEngineView::setZoomLevel(double level) {
    webkit_web_view_set_zoom_level(webView_, level);
}
double WebEngineView::zoomLevel() const {
    return webkit_web_view_get_zoom_level(webView_);
}

// Returns before anything is loaded. Progress and the outcome arrive through handleLoadChanged and
// handleLoadFailed.
void WebEngineView::load(const Url& url) {
    DebugLog::mark("load-requested");
    webkit_web_view_load_uri(webView_, url.text().c_str());
}
void WebEngineView::reload() {
    webkit_web_view_reload(webView_);
}
void WebEngineView::reloadFromOrigin() {
    webkit_web_view_reload_bypass_cache(webView_);
}
void WebEngineView::stopLoading() {
    webkit_web_view_stop_loading(webView_);
}
void WebEngineView::goBack() {
    webkit_web_view_go_back(webView_);
}
void WebEngineView::goForward() {
    webkit_web_view_go_forward(webView_);
}

bool WebEngineView::canGoBack() const {
    return webkit_web_view_can_go_back(webView_);
}
bool WebEngineView::canGoForward() const {
    return webkit_web_view_can_go_forward(webView_);
}
bool WebEngineView::isLoading() const {
    return webkit_web_view_is_loading(webView_);
}
double WebEngineView::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(webView_);
}

// The engine has no title until a page supplies one; that null becomes an empty string.
std::string WebEngineView::title() const {
    const char* text = webkit_web_view_get_title(webView_);
    return text ? text : "";
}

std::optional<Url> WebEngineView::url() const {
    return parsedUrl(webkit_web_view_get_uri(webView_));
}

// An empty world name puts the script in the page's own world, where it shares globals with the
// page's scripts. A named world sees the same document but has its own globals.
void WebEngineView::addUserScript(const std::string& source, UserScriptInjectionTime time,
                                  bool mainFrameOnly, const std::string& world) {
    const auto frames = mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                      : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    const auto when = time == UserScriptInjectionTime::documentStart
                          ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                          : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
    WebKitUserScript* script =
        world.empty() ? webkit_user_script_new(source.c_str(), frames, when, nullptr, nullptr)
                      : webkit_user_script_new_for_world(source.c_str(), frames, when,
                                                         world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(webView_),
                                           script);
    webkit_user_script_unref(script);
}

// A name has at most one handler: adding it again replaces the earlier one, even if that one was
// registered for a different world.
void WebEngineView::addScriptMessageHandler(const std::string& name,
                                            std::function<void(const ScriptMessage&)> handler,
                                            const std::string& world) {
    removeScriptMessageHandler(name);
    WebKitUserContentManager* contentManager = webkit_web_view_get_user_content_manager(webView_);
    webkit_user_content_manager_register_script_message_handler(
        contentManager, name.c_str(), world.empty() ? nullptr : world.c_str());
    // The signal receives the entry's raw address, so the entry lives on the heap. Moving its
    // owning pointer into the list, or the list growing later, does not move the entry itself.
    auto entry = std::make_unique<MessageHandler>();
    entry->name = name;
    entry->world = world;
    entry->handler = std::move(handler);
    entry->owner = this;
    const std::string signal = "script-message-received::" + name;
    entry->signalId = g_signal_connect(contentManager, signal.c_str(),
                                       G_CALLBACK(handleScriptMessage), entry.get());
    messageHandlers_.push_back(std::move(entry));
}

// Does nothing for an unknown name. The signal is disconnected while the entry still exists,
// because the entry is both the signal's data and the record of its id and world.
void WebEngineView::removeScriptMessageHandler(const std::string& name) {
    WebKitUserContentManager* contentManager = webkit_web_view_get_user_content_manager(webView_);
    std::erase_if(messageHandlers_, [&](const auto& entry) {
        if (entry->name != name) return false;
        g_signal_handler_disconnect(contentManager, entry->signalId);
        webkit_user_content_manager_unregister_script_message_handler(
            contentManager, name.c_str(), entry->world.empty() ? nullptr : entry->world.c_str());
        return true;
    });
}

// The data is the entry made by addScriptMessageHandler, which is how one function serves handlers
// of every name.
void WebEngineView::handleScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* entry = static_cast<MessageHandler*>(data);
    ScriptMessage message;
    message.handlerName = entry->name;
    // The body is handed on as JSON text. A value with no JSON form, such as undefined, gives a
    // null pointer and becomes the text null, so the receiver can parse the body in either case.
    char* json = jsc_value_to_json(value, 0);
    message.bodyJSON = json ? json : "null";
    g_free(json);
    // The host comes from the view's current address and keeps its default when that address is
    // missing or does not parse.
    if (auto page = entry->owner->url()) message.pageHost = page->host();
    entry->handler(message);
}

// The answer comes later from the main loop. The completion is therefore moved to the heap and its
// pointer passed through the C call as data.
void WebEngineView::evaluateJavaScript(const std::string& script,
                                       std::function<void(ScriptResult)> completion) {
    auto* pending = new std::function<void(ScriptResult)>(std::move(completion));
    webkit_web_view_evaluate_javascript(
        webView_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership back at once, so the completion is freed however the callback ends.
            // The callback works from the source object and this pointer, not from the
            // WebEngineView, which may have been destroyed in the meantime.
            std::unique_ptr<std::function<void(ScriptResult)>> done(
                static_cast<std::function<void(ScriptResult)>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            ScriptResult answer;
            // Exactly one side of the answer is filled: the error text when the script failed,
            // otherwise the value as JSON, with null for a result that has no JSON form.
            if (error) {
                answer.error = error->message ? error->message : "";
                g_error_free(error);
            } else {
                char* json = value ? jsc_value_to_json(value, 0) : nullptr;
                answer.valueJSON = json ? json : "null";
                g_free(json);
            }
            if (value) g_object_unref(value);
            if (*done) (*done)(std::move(answer));
        },
        pending);
}

// Serves both the first search and each further step. A new query starts a search, the same query
// again moves to the next or previous match, and an empty one ends the search. So cat, then cat
// backwards, starts a search and steps back once.
void WebEngineView::find(const std::string& query, bool backwards) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(webView_);
    if (query.empty()) {
        webkit_find_controller_search_finish(finder);
        return;
    }
    const char* current = webkit_find_controller_get_search_text(finder);
    // Starting the search afresh for an unchanged query would not step through the matches, so the
    // running search is moved along instead.
    if (current && query == current) {
        backwards ? webkit_find_controller_search_previous(finder)
                  : webkit_find_controller_search_next(finder);
        return;
    }
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    // The largest unsigned value puts no practical limit on the number of matches.
    webkit_find_controller_search(finder, query.c_str(), options, G_MAXUINT);
}

void WebEngineView::finishFind() {
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(webView_));
}

// Blocks in the print dialog until the user answers. A null parent gives a dialog that belongs to
// no window.
void WebEngineView::print(Gtk::Window* parent) {
    WebKitPrintOperation* operation = webkit_print_operation_new(webView_);
    GtkPageSetup* setup = gtk_page_setup_new();
    for (auto* setMargin : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                            gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin}) {
        // 72 points make an inch, so this is a margin of half an inch on each side.
        setMargin(setup, 36, GTK_UNIT_POINTS);
    }
    webkit_print_operation_set_page_setup(operation, setup);
    // Static, hence shared by all views and kept until the program ends: a printer chosen in one
    // tab is offered again in the next.
    static GtkPrintSettings* lastSettings = gtk_print_settings_new();
    webkit_print_operation_set_print_settings(operation, lastSettings);
    if (webkit_print_operation_run_dialog(operation, parent ? parent->gobj() : nullptr) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // Reached when the user chose to print; after a cancelled dialog the earlier settings
        // stand. The new settings are copied because the operation that holds them is released
        // below.
        g_object_unref(lastSettings);
        lastSettings =
            gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation));
    }
    g_object_unref(setup);
    g_object_unref(operation);
}

void WebEngineView::executeEditingCommand(EditingCommand command) {
    // Indexed by the numeric value of EditingCommand, so the order here must be the order of that
    // enumeration. A command added there needs its name at the same place here, or the lookup
    // takes the wrong name or reads past the end.
    static constexpr const char* names[] = {
        WEBKIT_EDITING_COMMAND_UNDO,      WEBKIT_EDITING_COMMAND_REDO,
        WEBKIT_EDITING_COMMAND_CUT,       WEBKIT_EDITING_COMMAND_COPY,
        WEBKIT_EDITING_COMMAND_PASTE,     WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT,
        WEBKIT_EDITING_COMMAND_SELECT_ALL};
    webkit_web_view_execute_editing_command(webView_, names[static_cast<int>(command)]);
}

// The time span is in microseconds and reaches back from now: data changed within it is removed,
// and zero removes data of any age. An hour is 3600000000.
void WebEngineView::clearWebsiteData(const WebViewConfiguration& configuration, GTimeSpan timespan,
                                     std::function<void()> completion) {
    clearData(configuration, WEBKIT_WEBSITE_DATA_ALL, timespan, std::move(completion));
}

void WebEngineView::clearWebsiteCaches(const WebViewConfiguration& configuration,
                                       std::function<void()> completion) {
    // Limited to what the engine can fetch again. Cookies and the pages' own storage are not among
    // these types, so sign-ins survive.
    const auto caches = static_cast<WebKitWebsiteDataTypes>(
        WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE |
        WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE);
    clearData(configuration, caches, 0, std::move(completion));
}

// Works on the session of the configuration, not on one view, so it affects every view that shares
// the session.
void WebEngineView::clearData(const WebViewConfiguration& configuration,
                              WebKitWebsiteDataTypes types, GTimeSpan timespan,
                              std::function<void()> completion) {
    WebKitWebsiteDataManager* manager =
        webkit_network_session_get_website_data_manager(configuration.networkSession());
    auto* pending = new std::function<void()>(std::move(completion));
    webkit_website_data_manager_clear(
        manager, types, timespan, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
            // The finish call gets no place for an error, so the completion means that the attempt
            // has ended, not that it succeeded.
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                     nullptr);
            if (*done) (*done)();
        },
        pending);
}

// Answers the engine before returning, so the policy callbacks have to decide on the spot.
// Returning TRUE says that the decision has been dealt with; FALSE, for a type not known here,
// leaves it to the engine's default.
gboolean WebEngineView::handleDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    PolicyAnswer answer = PolicyAnswer::allow;
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            answer = view->decideAction(WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                                        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
            break;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            answer = view->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
            break;
        default:
            return FALSE;
    }
    switch (answer) {
        case PolicyAnswer::allow:
            webkit_policy_decision_use(decision);
            break;
        case PolicyAnswer::cancel:
            webkit_policy_decision_ignore(decision);
            break;
        case PolicyAnswer::download:
            webkit_policy_decision_download(decision);
            break;
    }
    return TRUE;
}

// Describes the navigation for the owner's policy; without a policy everything is allowed. A
// request for a new window has no target frame yet, so both frame fields are false for it.
PolicyAnswer WebEngineView::decideAction(WebKitNavigationPolicyDecision* decision,
                                         bool isNewWindow) {
    if (!onActionPolicy) return PolicyAnswer::allow;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    NavigationActionInfo info;
    info.url = parsedUrl(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    info.hasTargetFrame = !isNewWindow;
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The test for a new window comes first, so such a request does not use up a sub-frame's
    // entry. If a sub-frame announced an address, the next navigation to it is reported as not in
    // the main frame, and one after that, with no new click, as in the main frame again. The raw
    // address is compared because the script reported raw text.
    info.isTargetFrameMain = !isNewWindow && !takePendingFrameLink(address ? address : "");
    // A server redirect keeps the type of the click that started it, but it is the
    // server's navigation, not the user's.
    info.isLinkActivated = webkit_navigation_action_get_navigation_type(action) ==
                               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                           !webkit_navigation_action_is_redirect(action);
    return onActionPolicy(info);
}

// Gathers what the owner needs to choose between showing and saving a response. Without a policy
// the response is allowed.
PolicyAnswer WebEngineView::decideResponse(WebKitResponsePolicyDecision* decision) {
    if (!onResponsePolicy) return PolicyAnswer::allow;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    NavigationResponseInfo info;
    info.mimeType = optionalText(webkit_uri_response_get_mime_type(response));
    // Responses that did not come over HTTP may have no headers. The engine's own type then stays
    // and there is no disposition.
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        info.contentDisposition =
            optionalText(soup_message_headers_get_one(headers, "Content-Disposition"));
        // The type as the server sent it: the engine drops parameters such as a charset,
        // which tell a table meant for reading apart from a file meant for saving.
        if (auto sent = optionalText(soup_message_headers_get_one(headers, "Content-Type"))) {
            // For example, text/csv from the engine becomes text/csv; charset=utf-8 when the
            // server sent that. Code that compares this type must allow for the parameters.
            info.mimeType = sent;
        }
    }
    info.canShowMimeType = webkit_response_policy_decision_is_mime_type_supported(decision);
    info.isMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    return onResponsePolicy(info);
}

void WebEngineView::handleLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            DebugLog::mark("load-started");
            // Each load starts with a clean flag; otherwise one failure would silence onFinished
            // for all later loads.
            view->currentLoadFailed_ = false;
            break;
        case WEBKIT_LOAD_COMMITTED:
            DebugLog::mark("load-committed");
            // The old document is reported gone before the new one is reported committed, so that
            // state tied to the old page can be dropped without touching what onCommitted sets up.
            if (view->onDocumentDiscarded) view->onDocumentDiscarded();
            if (view->onCommitted) view->onCommitted();
            break;
        case WEBKIT_LOAD_FINISHED:
            // The engine also reports a failed load as finished.
            if (view->currentLoadFailed_) break;
            // Start-up benchmarks time the first page against this note's clock.
            DebugLog::note("load-finished",
                           "monotonic_us=" + std::to_string(g_get_monotonic_time()));
            if (view->onFinished) view->onFinished();
            break;
        default:
            break;
    }
}

// The engine emits this before the finished event of the same load, and the flag set here is what
// keeps that event from reaching onFinished.
gboolean WebEngineView::handleLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar*,
                                         GError* error, gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    view->currentLoadFailed_ = true;
    // Provisional means that no part of the new document has been committed, so the previous page
    // is still in place. A failure after the commit is not passed on as an error, but it still
    // sets the flag.
    const bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    if (provisional && view->onProvisionalFailure) view->onProvisionalFailure(loadErrorFrom(error));
    // The window shows its own offline screen instead of the engine's error page.
    return TRUE;
}

// Answers the engine's request for a new window. Null, from a missing callback or from an owner
// that declines, means no window opens. The returned widget still belongs to the WebEngineView
// that the owner made, so the owner must keep that object alive.
GtkWidget* WebEngineView::handleCreate(WebKitWebView*, WebKitNavigationAction* action,
                                       gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    if (!view->onCreateWebView) return nullptr;
    const auto url =
        parsedUrl(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    WebEngineView* created = view->onCreateWebView(url, view->relatedConfiguration());
    if (!created) return nullptr;
    // What the engine reports for a size the page did not give.
    GtkWidget* opener = GTK_WIDGET(view->webView_);
    // Recorded on the new view for handleReadyToShow, which runs later, when the opener may
    // already have another size.
    created->openerSizes_[0] = {gtk_widget_get_width(opener), gtk_widget_get_height(opener)};
    // An opener that is in no window has no root, and then its own size is the only one recorded.
    if (GtkRoot* root = gtk_widget_get_root(opener)) {
        created->openerSizes_[1] = {gtk_widget_get_width(GTK_WIDGET(root)),
                                    gtk_widget_get_height(GTK_WIDGET(root))};
        // A window that draws its own title bar is larger on screen than as a widget, by
        // its resize borders, and the engine may report either.
        if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(root))) {
            created->openerSizes_[2] = {gdk_surface_get_width(surface),
                                        gdk_surface_get_height(surface)};
        }
    }
    return GTK_WIDGET(created->webView_);
}

// The engine emits this once the new window's properties are known, which makes it the moment to
// size and show the window. If the geometry stays at zero, neither dimension counts as requested.
void WebEngineView::handleReadyToShow(WebKitWebView* webView, gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    if (!view->onReadyToShow) return;
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(webView),
                                          &geometry);
    view->onReadyToShow(requestedFeatures(geometry, view->openerSizes_));
}

void WebEngineView::handleClose(WebKitWebView*, gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    if (view->onClose) view->onClose();
}

void WebEngineView::handleWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                               gpointer self) {
    auto* view = static_cast<WebEngineView*>(self);
    // The page is lost with its process, so it is reported discarded just as at a commit, and
    // before the owner hears of the crash and perhaps reloads.
    if (view->onDocumentDiscarded) view->onDocumentDiscarded();
    if (view->onWebProcessTerminated) view->onWebProcessTerminated();
}

// Called for the session as a whole, so it has to find out which view the download belongs to.
void WebEngineView::handleDownloadStarted(WebKitNetworkSession*, WebKitDownload* download,
                                          gpointer) {
    auto wrapper = std::make_shared<WebEngineDownload>(download);
    // The wrapper lives as long as the engine's download.
    g_object_set_data_full(
        G_OBJECT(download), engineDownloadKey, new std::shared_ptr<WebEngineDownload>(wrapper),
        +[](gpointer data) { delete static_cast<std::shared_ptr<WebEngineDownload>*>(data); });
    // A download need not come from a web view, and its view may already be gone. The wrapper is
    // made all the same, but no owner is told of it.
    WebEngineView* view = engineViewOf(webkit_download_get_web_view(download));
    // The owner receives a shared pointer and may keep the wrapper after the engine has let go of
    // the download.
    if (view && view->onDownloadStarted) view->onDownloadStarted(wrapper);
}

}  // namespace quendra
