#!/usr/bin/env bash
# Builds optimised and runs the benchmarks; figures go to stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target quendra_bench quendra_speech_bench quendra_widget_bench quendra_drawer_bench quendra_app_assets
build/bench/bench/quendra_bench --benchmark_counters_tabular=true "$@"
build/bench/bench/quendra_speech_bench --benchmark_counters_tabular=true "$@"
# From the app's build folder, where the brand fonts are.
(cd build/bench/app && xvfb-run -a ../bench/quendra_widget_bench --benchmark_counters_tabular=true "$@")
(cd build/bench/app && xvfb-run -a ../bench/quendra_drawer_bench --benchmark_counters_tabular=true "$@")
