/*
 * Times the handling of one fixed manifest: decoding alone, evaluating alone, and both in
 * sequence, so the combined cost can be split between the two steps. The evaluation-only
 * benchmarks decode once before their timed loop. The text must stay decodable, because the
 * benchmarks that evaluate dereference the decoded result directly.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "core/updates/desktop_update_manifest.hpp"
#include "core/updates/update_policy.hpp"

namespace quendra {
namespace {

const std::string manifestText = R"({
  "latestVersion": "2.4.1",
  "latestBuild": "241",
  "minimumVersion": "2.0.0",
  "minimumBuild": "200",
  "mandatory": false,
  "downloadUrl": "https://downloads.example.com/mac/Quendra-2.4.1.dmg",
  "releaseNotes": "Faster transcripts, a clearer lock screen and many small fixes.",
  "publishedAt": "2026-03-01T09:00:00Z"
})";

// What a launch does with a fetched manifest: decode it and decide.
void BM_DecodeAndEvaluate(benchmark::State& state) {
    for (auto _ : state) {
        const auto manifest = DesktopUpdateManifest::decode(manifestText);
        // 2.3.7 and 237 fall between the manifest's minimum (2.0.0, 200) and its latest (2.4.1,
        // 241). DoNotOptimize keeps the compiler from dropping the unused result.
        benchmark::DoNotOptimize(UpdatePolicy::evaluate("2.3.7", "237", *manifest));
    }
}
BENCHMARK(BM_DecodeAndEvaluate);

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DesktopUpdateManifest::decode(manifestText));
}
BENCHMARK(BM_Decode);

void BM_Evaluate(benchmark::State& state) {
    const auto manifest = *DesktopUpdateManifest::decode(manifestText);
    for (auto _ : state) benchmark::DoNotOptimize(UpdatePolicy::evaluate("2.3.7", "237", manifest));
}
BENCHMARK(BM_Evaluate);

// A hostile manifest: a one-mebibyte version text.
void BM_EvaluateHugeVersion(benchmark::State& state) {
    auto manifest = *DesktopUpdateManifest::decode(manifestText);
    // Replaced after decoding, so neither parsing nor building the 1,048,576 digits is timed.
    manifest.latestVersion = std::string(1 << 20, '1');
    for (auto _ : state) benchmark::DoNotOptimize(UpdatePolicy::evaluate("2.3.7", "237", manifest));
}
BENCHMARK(BM_EvaluateHugeVersion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendra
