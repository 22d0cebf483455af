#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/base/url.hpp"

namespace quendra {

// Fetches the update manifest, bypassing every cache.
class UpdateManifestFetching {
  public:
    // The body of a 2xx answer with data; none for every failure, which stays silent.
    using Completion = std::function<void(std::optional<std::string> body)>;

    virtual ~UpdateManifestFetching() = default;

    // Completes exactly once, on the main thread, never before returning.
    virtual void fetch(const Url& url, std::chrono::milliseconds timeout,
                       Completion completion) = 0;
};

}  // namespace quendra
