/*
 * Turns the signals of one WebKitDownload into callbacks for its owner. The engine first asks for
 * a destination, which the owner's callback answers, then the end arrives once as finished or
 * failed. The ended_ flag, set before the callback runs, keeps a later signal from reporting a
 * second end.
 */
#include "app/browser/web_engine_download.hpp"

namespace quendra {
namespace {

std::optional<std::string> textOrNone(const char* text) {
    if (!text || !*text) return std::nullopt;
    return std::string(text);
}

}  // namespace

WebEngineDownload::WebEngineDownload(WebKitDownload* download) : download_(download) {
    // GObject sets download_ to null when the engine's object goes away, so the wrapper may
    // outlive it; cancel() and the destructor rely on that null.
    g_object_add_weak_pointer(G_OBJECT(download_), reinterpret_cast<gpointer*>(&download_));
    g_signal_connect(download_, "decide-destination", G_CALLBACK(handleDecideDestination), this);
    g_signal_connect(download_, "finished", G_CALLBACK(handleFinished), this);
    g_signal_connect(download_, "failed", G_CALLBACK(handleFailed), this);
}

WebEngineDownload::~WebEngineDownload() {
    if (!download_) return;
    g_signal_handlers_disconnect_by_data(download_, this);
    g_object_remove_weak_pointer(G_OBJECT(download_), reinterpret_cast<gpointer*>(&download_));
}

// The engine answers a cancel with its failed signal, so the owner hears of it through onFailed.
void WebEngineDownload::cancel() {
    if (download_) webkit_download_cancel(download_);
}

gboolean WebEngineDownload::handleDecideDestination(WebKitDownload* download, gchar* suggested,
                                                    gpointer self) {
    auto* wrapper = static_cast<WebEngineDownload*>(self);
    auto name = textOrNone(suggested);
    // An empty suggestion counts as none, so the response's name gets its turn.
    if (!name) {
        if (WebKitURIResponse* response = webkit_download_get_response(download)) {
            name = textOrNone(webkit_uri_response_get_suggested_filename(response));
        }
    }
    const auto destination =
        wrapper->onDecideDestination ? wrapper->onDecideDestination(name) : std::nullopt;
    if (!destination) {
        // Nothing is saved where nobody chose a place for it.
        webkit_download_cancel(download);
        return TRUE;
    }
    // With overwriting off, a path that already exists makes the download fail instead of
    // replacing the file.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, destination->c_str());
    return TRUE;
}

void WebEngineDownload::handleFinished(WebKitDownload*, gpointer self) {
    auto* wrapper = static_cast<WebEngineDownload*>(self);
    // A failed download is reported as finished too.
    if (wrapper->failed_ || wrapper->ended_) return;
    wrapper->ended_ = true;
    if (wrapper->onFinished) wrapper->onFinished();
}

void WebEngineDownload::handleFailed(WebKitDownload*, GError* error, gpointer self) {
    auto* wrapper = static_cast<WebEngineDownload*>(self);
    if (wrapper->ended_) return;
    wrapper->failed_ = true;
    wrapper->ended_ = true;
    if (wrapper->onFailed) wrapper->onFailed(error && error->message ? error->message : "");
}

}  // namespace quendra
