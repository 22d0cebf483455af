#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/widgets/qd_select_list_state.hpp"

namespace quendra {
namespace {

// Client names as the client list holds them: given and family names, some accented.
std::vector<QDSelectOption> clientOptions(int count) {
    static const char* given[] = {"Margaret", "Hamish", "Grace", "Émile", "Ada", "Alan",
                                  "Zoë",      "Björn",  "Chloé", "Seán",  "Ian", "Olga"};
    static const char* family[] = {"Hamilton", "Brown", "Hopper", "Zola",  "Lovelace",
                                   "Turing",   "Smith", "Nguyen", "Dupré", "O'Brien"};
    std::vector<QDSelectOption> options{{std::nullopt, "No client"}};
    for (int i = 1; i < count; ++i) {
        options.push_back({"group-" + std::to_string(i), std::string(given[i % 12]) + " " +
                                                             family[(i / 12) % 10] + " Family " +
                                                             std::to_string(i)});
    }
    return options;
}

// One keystroke in the search box: the text trimmed and lower-cased, every title tested.
// The search alternates so each run really filters again.
void BM_SelectListFilterKeystroke(benchmark::State& state) {
    QDSelectListState list(clientOptions(static_cast<int>(state.range(0))), std::nullopt, false,
                           true);
    const std::string searches[] = {"ham", "hami"};
    std::size_t i = 0;
    for (auto _ : state) {
        list.applyFilter(searches[i++ % 2]);
        benchmark::DoNotOptimize(list.filteredIndices().data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectListFilterKeystroke)->Arg(100)->Arg(500)->Arg(2000)->Complexity();

// The options arriving while the list shows: every title lower-cased once, then filtered.
void BM_SelectListUpdate(benchmark::State& state) {
    const auto options = clientOptions(static_cast<int>(state.range(0)));
    QDSelectListState list({}, std::nullopt, true, true);
    list.applyFilter("smi");
    for (auto _ : state) {
        list.update(options, "GROUP-42", false);
        benchmark::DoNotOptimize(list.filteredIndices().data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectListUpdate)->Arg(100)->Arg(500)->Arg(2000)->Complexity();

}  // namespace
}  // namespace quendra
