#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quendra {

// One engine download. The engine asks for a destination once, then reports the end:
// finished or failed, never both.
class WebEngineDownload {
  public:
    explicit WebEngineDownload(WebKitDownload* download);
    ~WebEngineDownload();
    WebEngineDownload(const WebEngineDownload&) = delete;
    WebEngineDownload& operator=(const WebEngineDownload&) = delete;

    void cancel();

    // Given the suggested name (the engine's, else the response's, possibly none),
    // answer the final path, or none to cancel.
    std::function<std::optional<std::filesystem::path>(
        const std::optional<std::string>& suggestedName)>
        onDecideDestination;
    std::function<void()> onFinished;
    std::function<void(const std::string& message)> onFailed;

  private:
    static gboolean handleDecideDestination(WebKitDownload*, gchar*, gpointer);
    static void handleFinished(WebKitDownload*, gpointer);
    static void handleFailed(WebKitDownload*, GError*, gpointer);

    WebKitDownload* download_;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace quendra
