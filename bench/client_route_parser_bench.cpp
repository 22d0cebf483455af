/*
 * Times two parsers on made-up input: the client id lookup in a route path, and the reading of a
 * client list response. Paths and JSON bodies are built before the timed loops, so only parsing is
 * measured. The sizes vary to show how the cost grows with the input.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/meeting/desktop_api_client.hpp"
#include "core/security/client_route_parser.hpp"

namespace quendra {
namespace {

constexpr const char* uuid = "3f2b8c1e-9d4a-4e6b-8f0c-1a2b3c4d5e6f";

void parseRoute(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // Keeps the compiler from dropping a call whose result is unused.
        benchmark::DoNotOptimize(ClientRouteParser::extractClientGroupId(path));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * path.size()));
}

void BM_ClientRouteTypical(benchmark::State& state) {
    parseRoute(state, std::string("/client/engage/notes/") + uuid);
}
BENCHMARK(BM_ClientRouteTypical);

// The case where the path does not begin with the client prefix.
void BM_ClientRouteNotAClientPage(benchmark::State& state) {
    parseRoute(state, "/meetings/inbox");
}
BENCHMARK(BM_ClientRouteNotAClientPage);

// A client path of `range(0)` short pieces with the id at the very end.
void BM_ClientRouteLong(benchmark::State& state) {
    std::string path = "/client";
    // Each piece adds 6 characters, so 64 pieces make a path of 7 + 384 + 37 = 428 characters.
    for (int64_t i = 0; i < state.range(0); ++i) path += "/files";
    parseRoute(state, path + "/" + uuid);
}
BENCHMARK(BM_ClientRouteLong)->Arg(64)->Arg(4096)->Arg(262144);

// Full rows as the API gives them, some ids repeated.
nlohmann::json clientListBody(int64_t rows) {
    nlohmann::json data = nlohmann::json::array();
    for (int64_t i = 0; i < rows; ++i) {
        // The last tenth of the rows wraps around to the first ids: of 300 rows, 270 have their
        // own id and rows 270 to 299 repeat those of 0 to 29.
        const std::string id =
            "0000" + std::to_string(i % (rows - rows / 10)) + "-9d4a-4e6b-8f0c-1a2b3c4d5e6f";
        data.push_back({{"dataList",
                         {{"clientGroupId", " " + id},
                          {"clientGroupDisplayName", "Client Family " + std::to_string(i) + "\n"},
                          {"adviserName", "Ada"},
                          {"members", {"A", "B"}}}}});
    }
    return {{"success", true}, {"data", std::move(data)}};
}

void BM_ParseClientGroups(benchmark::State& state) {
    const std::optional<nlohmann::json> body = clientListBody(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DesktopApiClient::parseClientGroups(true, body));
    }
    // Counts input rows, repeated ids included.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseClientGroups)->Arg(300)->Arg(800);

}  // namespace
}  // namespace quendra
