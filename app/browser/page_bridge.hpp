#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/browser/web_engine_view.hpp"
#include "core/browser/pending_api_requests.hpp"
#include "core/security/web_auth_snapshot.hpp"

namespace quendra {

// The native end of the page bridge in one web view: installs the bridge scripts and the
// relay, hears the web application's top frame only, and carries API requests through
// the page.
class PageBridge : public std::enable_shared_from_this<PageBridge> {
  public:
    // The view must outlive the bridge.
    static std::shared_ptr<PageBridge> install(WebEngineView& view);
    ~PageBridge();

    std::function<void(const WebAuthSnapshot&)> onAuthSnapshot;
    std::function<void()> onAuthTokenReady;
    std::function<void(const std::string& email, const std::string& password)> onLoginSubmitted;
    std::function<void(const std::string& filename, const std::string& base64)> onDownloadBlob;
    std::function<void()> onPrint;

    // `path` begins with "/"; `bodyJSON` is one JSON value or none. The completion runs once
    // on the main thread: with the page's answer, or with a failure once the page asked has
    // been replaced, has crashed or its window has closed. A page that stays open and never
    // answers keeps it waiting.
    void performQuendraApiRequest(const std::string& method, const std::string& path,
                                  const std::optional<std::string>& bodyJSON,
                                  PendingApiRequests::Completion completion);
    std::size_t pendingRequestCount() const { return pending_.size(); }

    // The script-message callback, reached through a weak handler.
    void userContentController(const ScriptMessage& message);

    static constexpr std::string_view pageGoneMessage =
        "The page closed before it answered the request.";

  private:
    explicit PageBridge(WebEngineView& view) : view_(view) {}
    void dispatch(PageMessage::Case message);

    WebEngineView& view_;
    PendingApiRequests pending_;
};

}  // namespace quendra
