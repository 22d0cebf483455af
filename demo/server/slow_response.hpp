#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <libsoup/soup.h>

namespace quendra::demo {

// A response whose body arrives in equal slices over time. Its full length is announced
// up front, so a browser can show true progress while it loads.
class SlowResponse {
public:
    SlowResponse(SoupServerMessage* message, std::string_view contentType, std::string body,
                 std::size_t slices, std::chrono::milliseconds interval,
                 guint status = SOUP_STATUS_OK);
    ~SlowResponse();
    SlowResponse(const SlowResponse&) = delete;
    SlowResponse& operator=(const SlowResponse&) = delete;

    // The body is sent or the client went away.
    bool done() const { return timer_ == 0; }

private:
    static gboolean onTick(gpointer self);
    static void onGone(SoupServerMessage* message, gpointer self);
    void stop();

    SoupServerMessage* message_;
    std::string body_;
    std::size_t sliceSize_ = 1;
    std::size_t sent_ = 0;
    guint timer_ = 0;
    gulong finishedHandler_ = 0;
    gulong disconnectedHandler_ = 0;
};

}  // namespace quendra::demo
