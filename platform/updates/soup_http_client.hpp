#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/base/url.hpp"

typedef struct _SoupSession SoupSession;

namespace quendra {

// Plain GETs over libsoup 3 on the main context: no cache anywhere on the way, a deadline
// for the whole answer and a cap on its size, so a stalled or endless answer ends too.
class SoupHttpClient {
  public:
    // The body of a 2xx answer with data; none for every failure.
    using Completion = std::function<void(std::optional<std::string> body)>;
    // The bytes of the body received so far, after each piece.
    using Progress = std::function<void(std::size_t received)>;

    SoupHttpClient();
    ~SoupHttpClient();
    SoupHttpClient(const SoupHttpClient&) = delete;
    SoupHttpClient& operator=(const SoupHttpClient&) = delete;

    // Completes exactly once, on the main context, never before returning; transfers
    // under way carry on after the client is gone.
    void get(const Url& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
             Completion completion, Progress progress = nullptr);

  private:
    SoupSession* session_;
};

}  // namespace quendra
