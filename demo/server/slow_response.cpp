/*
 * Sends a body in pieces from the GLib main loop. The constructor sets the headers, pauses the
 * message and starts a timer; each tick appends one slice and resumes the message. The last slice,
 * or the message's finished or disconnected signal, ends the timer. A non-zero timer_ means that
 * ticks are still due, and the destructor removes timer and handlers because both hold a raw
 * pointer to this object.
 */
#include "slow_response.hpp"

#include <algorithm>

namespace quendra::demo {

SlowResponse::SlowResponse(SoupServerMessage* message, std::string_view contentType,
                           std::string body, std::size_t slices, std::chrono::milliseconds interval,
                           guint status)
    : message_(SOUP_SERVER_MESSAGE(g_object_ref(message))), body_(std::move(body)) {
    slices = std::max<std::size_t>(1, slices);
    // Rounds up so that the slices cover the body: 10 bytes in 4 slices give (10 + 3) / 4 = 3,
    // sent as 3, 3, 3 and 1.
    sliceSize_ = std::max<std::size_t>(1, (body_.size() + slices - 1) / slices);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message_);
    soup_message_headers_set_content_type(headers, std::string(contentType).c_str(), nullptr);
    soup_message_headers_set_content_length(headers, static_cast<goffset>(body_.size()));
    soup_server_message_set_status(message_, status, nullptr);
    finishedHandler_ = g_signal_connect(message_, "finished", G_CALLBACK(onGone), this);
    disconnectedHandler_ = g_signal_connect(message_, "disconnected", G_CALLBACK(onGone), this);
    // There is no body to write until the first tick.
    soup_server_message_pause(message_);
    timer_ = g_timeout_add(static_cast<guint>(interval.count()), onTick, this);
}

SlowResponse::~SlowResponse() {
    stop();
    g_signal_handler_disconnect(message_, finishedHandler_);
    g_signal_handler_disconnect(message_, disconnectedHandler_);
    g_object_unref(message_);
}

gboolean SlowResponse::onTick(gpointer self) {
    auto* response = static_cast<SlowResponse*>(self);
    const auto size = std::min(response->sliceSize_, response->body_.size() - response->sent_);
    SoupMessageBody* body = soup_server_message_get_response_body(response->message_);
    soup_message_body_append(body, SOUP_MEMORY_COPY, response->body_.data() + response->sent_,
                             size);
    response->sent_ += size;
    const bool complete = response->sent_ == response->body_.size();
    if (complete) {
        soup_message_body_complete(body);
        // Returning G_SOURCE_REMOVE destroys the source, so its id must be cleared or stop() would
        // remove it a second time.
        response->timer_ = 0;
    }
    soup_server_message_unpause(response->message_);
    return complete ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void SlowResponse::onGone(SoupServerMessage*, gpointer self) {
    static_cast<SlowResponse*>(self)->stop();
}

void SlowResponse::stop() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
}

}  // namespace quendra::demo
