#pragma once

#include "core/updates/update_manifest_fetching.hpp"
#include "platform/updates/soup_http_client.hpp"

namespace quendra {

// The version manifest over HTTP; a manifest is a few hundred bytes, so anything past a
// mebibyte is no manifest.
class UpdateManifestFetcher final : public UpdateManifestFetching {
  public:
    static constexpr std::size_t maxManifestBytes = 1024 * 1024;

    void fetch(const Url& url, std::chrono::milliseconds timeout, Completion completion) override {
        http_.get(url, timeout, maxManifestBytes, std::move(completion));
    }

  private:
    SoupHttpClient http_;
};

}  // namespace quendra
