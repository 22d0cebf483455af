/*
 * Fetches a URL as a chain of GIO callbacks: get() sends the request, onSent() checks the status,
 * and onChunk() and readNext() alternate until the body ends. All state of one request sits in a
 * heap-allocated Transfer passed along as user data. Each path ends in finish(), which frees the
 * Transfer and calls the completion.
 */
#include "platform/updates/soup_http_client.hpp"

#include <libsoup/soup.h>

#include <utility>

namespace quendra {

namespace {

constexpr gsize readChunkBytes = 64 * 1024;

// One answer being read; it owns itself until it completes.
struct Transfer {
    // A reference of its own keeps the session alive when the client is destroyed before the
    // transfer ends.
    SoupSession* session = nullptr;
    SoupMessage* message = nullptr;
    GInputStream* body = nullptr;
    // Shared by the send and every read, so one deadline can stop either.
    GCancellable* cancellable = g_cancellable_new();
    guint deadline = 0;
    std::size_t maxBytes = 0;
    std::string data;
    SoupHttpClient::Completion completion;
    SoupHttpClient::Progress progress;

    ~Transfer() {
        if (deadline != 0) g_source_remove(deadline);
        if (body) g_object_unref(body);
        if (message) g_object_unref(message);
        g_object_unref(cancellable);
        g_object_unref(session);
    }
};

void finish(Transfer* transfer, bool succeeded) {
    // Moved out before the delete, so the completion runs with the transfer already freed. An
    // empty body counts as a failure, even after a 2xx status.
    auto completion = std::move(transfer->completion);
    std::optional<std::string> result;
    if (succeeded && !transfer->data.empty()) result = std::move(transfer->data);
    delete transfer;
    completion(std::move(result));
}

void readNext(Transfer* transfer);

void onChunk(GObject* source, GAsyncResult* result, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
    if (!chunk) return finish(transfer, false);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size > 0) transfer->data.append(bytes, size);
    g_bytes_unref(chunk);
    // A read of zero bytes marks the end of the stream; an error or a cancelled read gave a null
    // chunk above.
    if (size == 0) return finish(transfer, true);
    // Tested after each piece, so memory can pass the cap by at most one piece of 64 KiB. With a
    // cap of 1,048,576, a body of exactly that size passes and one byte more fails.
    if (transfer->data.size() > transfer->maxBytes) return finish(transfer, false);
    if (transfer->progress) transfer->progress(transfer->data.size());
    readNext(transfer);
}

void readNext(Transfer* transfer) {
    g_input_stream_read_bytes_async(transfer->body, readChunkBytes, G_PRIORITY_DEFAULT,
                                    transfer->cancellable, onChunk, transfer);
}

void onSent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    transfer->body = soup_session_send_finish(SOUP_SESSION(source), result, nullptr);
    if (!transfer->body) return finish(transfer, false);
    const guint status = soup_message_get_status(transfer->message);
    if (status < 200 || status > 299) return finish(transfer, false);
    readNext(transfer);
}

gboolean onDeadline(gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    // Returning G_SOURCE_REMOVE drops this source; a leftover id would make the destructor remove
    // it a second time.
    transfer->deadline = 0;
    // Does not free the transfer: the pending send or read still completes, with an error, and its
    // callback calls finish().
    g_cancellable_cancel(transfer->cancellable);
    return G_SOURCE_REMOVE;
}

gboolean onInvalidRequest(gpointer data) {
    finish(static_cast<Transfer*>(data), false);
    return G_SOURCE_REMOVE;
}

}  // namespace

SoupHttpClient::SoupHttpClient() : session_(soup_session_new()) {}

SoupHttpClient::~SoupHttpClient() {
    g_object_unref(session_);
}

void SoupHttpClient::get(const Url& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                         Completion completion, Progress progress) {
    auto* transfer = new Transfer;
    transfer->session = SOUP_SESSION(g_object_ref(session_));
    transfer->maxBytes = maxBytes;
    transfer->completion = std::move(completion);
    transfer->progress = std::move(progress);
    transfer->message = soup_message_new(SOUP_METHOD_GET, url.text().c_str());
    if (!transfer->message) {
        // Put off to an idle callback so that the completion does not run inside get().
        g_idle_add(onInvalidRequest, transfer);
        return;
    }
    // Neither a proxy nor the server may answer from a stored copy.
    SoupMessageHeaders* headers = soup_message_get_request_headers(transfer->message);
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    soup_message_headers_replace(headers, "Pragma", "no-cache");
    // Started before the send, so the time covers connecting, the headers and the whole body.
    transfer->deadline = g_timeout_add(static_cast<guint>(timeout.count()), onDeadline, transfer);
    soup_session_send_async(session_, transfer->message, G_PRIORITY_DEFAULT, transfer->cancellable,
                            onSent, transfer);
}

}  // namespace quendra
