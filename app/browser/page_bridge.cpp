/*
 * Connects a web page to native callbacks. Messages from the page pass the checks in
 * userContentController, are parsed and then sorted by dispatch, which calls a callback or settles
 * a waiting API request. Requests go the other way as a script call carrying an id, and the page's
 * answer comes back as an ordinary message. pending_ joins the two directions: a request leaves it
 * by an answer, a script error, a discarded document or the bridge's end.
 */
#include "app/browser/page_bridge.hpp"

#include <glibmm/main.h>

#include "app/browser/weak_script_message_handler.hpp"
#include "core/base/unicode_text.hpp"
#include "core/browser/web_bridge_script.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {

std::shared_ptr<PageBridge> PageBridge::install(WebEngineView& view) {
    // The constructor is private, so std::make_shared cannot be used. Ownership by a shared_ptr is
    // required, since weak_from_this is used later.
    std::shared_ptr<PageBridge> bridge(new PageBridge(view));
    const std::string world(WebBridgeScript::relayWorldName);
    view.addUserScript(WebBridgeScript::earlyBridgeSource(), UserScriptInjectionTime::documentStart,
                       true);
    view.addUserScript(WebBridgeScript::bridgeSource(), UserScriptInjectionTime::documentEnd, true);
    view.addUserScript(WebBridgeScript::relaySource(), UserScriptInjectionTime::documentStart, true,
                       world);
    // The handler is registered in the same script world as the relay, so the relay can reach it
    // there.
    view.addScriptMessageHandler(std::string(WebBridgeScript::messageHandlerName),
                                 WeakScriptMessageHandler<PageBridge>(bridge), world);
    // A weak pointer keeps the view's callback from holding the bridge alive, which would stop its
    // destructor from ever detaching it.
    view.onDocumentDiscarded = [weak = std::weak_ptr<PageBridge>(bridge)] {
        if (auto alive = weak.lock()) alive->pending_.failAll(std::string(pageGoneMessage));
    };
    return bridge;
}

// Detaches from the view first, which is why the view must still exist here. The waiting requests
// are then moved out, because pending_ itself dies with the bridge.
PageBridge::~PageBridge() {
    view_.onDocumentDiscarded = nullptr;
    view_.removeScriptMessageHandler(std::string(WebBridgeScript::messageHandlerName));
    if (pending_.size() == 0) return;
    // The window is closing and nobody will answer what it still waits for. Told from the
    // main loop, away from the window's own destruction.
    auto unanswered = std::make_shared<PendingApiRequests>(std::move(pending_));
    Glib::signal_idle().connect_once(
        [unanswered] { unanswered->failAll(std::string(pageGoneMessage)); });
}

// A message that fails a check or does not parse is dropped without a reply.
void PageBridge::userContentController(const ScriptMessage& message) {
    if (message.handlerName != WebBridgeScript::messageHandlerName) return;
    // The relay names the page's origin; the view's own address must agree, so a page of
    // another host never speaks for the web application.
    if (!message.pageHost ||
        !unicode_text::equalIgnoringCase(*message.pageHost, AppConfig::adviserHost())) {
        return;
    }
    if (auto parsed = PageMessage::fromEnvelope(message.bodyJSON, AppConfig::adviserHost())) {
        dispatch(std::move(*parsed));
    }
}

// Callbacks receive references into the message, which ends with this call, so one that needs the
// values later must copy them. A message whose callback is unset is dropped.
void PageBridge::dispatch(PageMessage::Case message) {
    const auto call = [](const auto& callback, auto&&... arguments) {
        if (callback) callback(arguments...);
    };
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PageMessage::AuthState>) {
                call(onAuthSnapshot, value.snapshot);
            } else if constexpr (std::is_same_v<T, PageMessage::AuthTokenReady>) {
                call(onAuthTokenReady);
            } else if constexpr (std::is_same_v<T, PageMessage::LoginFormSubmitted>) {
                call(onLoginSubmitted, value.email, value.password);
            } else if constexpr (std::is_same_v<T, PageMessage::DownloadBlob>) {
                call(onDownloadBlob, value.filename, value.base64);
            } else if constexpr (std::is_same_v<T, PageMessage::Print>) {
                call(onPrint);
            } else {
                // Whatever is not named above is taken as an answer to a request, so a new kind of
                // message needs its own branch before this one.
                pending_.answer(value);
            }
        },
        message);
}

void PageBridge::performQuendraApiRequest(const std::string& method, const std::string& path,
                                          const std::optional<std::string>& bodyJSON,
                                          PendingApiRequests::Completion completion) {
    // Registered before the script is built, because the script must carry the id. If encoding
    // fails, the request is failed before this method returns, so callers must not count on the
    // completion coming later.
    const std::string requestId = pending_.add(std::move(completion));
    const auto call = WebBridgeScript::apiRequestCall(
        requestId, method, path,
        bodyJSON ? std::optional<std::string_view>(*bodyJSON) : std::nullopt);
    if (!call) {
        pending_.fail(requestId, "Could not encode API request.");
        return;
    }
    std::weak_ptr<PageBridge> weak = weak_from_this();
    view_.evaluateJavaScript(*call, [weak, requestId](ScriptResult result) {
        // Success here means just that the script ran; the request stays in pending_ until the
        // page's answer arrives through dispatch.
        if (!result.error) return;
        // The error is copied because the result ends with this callback. The bridge is locked
        // only when the idle call runs; if it has gone by then, its destructor has already taken
        // over the request.
        Glib::signal_idle().connect_once([weak, requestId, error = *result.error] {
            if (auto bridge = weak.lock()) bridge->pending_.fail(requestId, error);
        });
    });
}

}  // namespace quendra
