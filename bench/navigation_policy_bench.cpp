#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/browser/navigation_policy.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// What a window sees in an ordinary session: its own pages, a document link, a sign-in
// redirect, a foreign link and a mail link. Each iteration parses and decides, as the web
// view delegate does for every navigation action.
std::vector<std::string> representativeUrls() {
    const std::string internal(AppConfig::internalHostSuffixes()[0]);
    const std::string oauth(AppConfig::oauthPopupHostSuffixes()[0]);
    return {
        "https://" + internal + "/client/3f2a9c1e-8b7d-4e21-9a55-0c6d2f7e4b10/engage/notes/",
        "https://" + internal + "/files/Annual%20Review%202024.DOCX?token=abc123",
        "https://" + oauth + "/common/oauth2/v2.0/authorize?client_id=42&redirect_uri=x",
        "https://www.example.org/articles/retirement-planning?utm_source=newsletter",
        "mailto:client@example.com?subject=Meeting%20notes",
    };
}

template <typename Decide>
void decideEach(benchmark::State& state, Decide decide) {
    const std::vector<std::string> urls = representativeUrls();
    for (auto _ : state) {
        for (const std::string& text : urls) benchmark::DoNotOptimize(decide(Url::parse(text)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls.size()));
}

void BM_DecideMainFrameNavigation(benchmark::State& state) {
    decideEach(state, [](const std::optional<Url>& url) {
        return NavigationPolicy::decideMainFrameNavigation(url, true, true, false);
    });
}
BENCHMARK(BM_DecideMainFrameNavigation);

void BM_DecideNewWindow(benchmark::State& state) {
    decideEach(state, [](const std::optional<Url>& url) {
        return NavigationPolicy::decideNewWindow(url, std::nullopt, std::nullopt, true);
    });
}
BENCHMARK(BM_DecideNewWindow);

}  // namespace
}  // namespace quendra
