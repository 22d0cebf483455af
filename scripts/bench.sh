#!/usr/bin/env bash
# Builds optimised and runs the benchmarks; figures go to stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target quendra_bench quendra_speech_bench quendra_widget_bench
build/bench/bench/quendra_bench --benchmark_counters_tabular=true "$@"
build/bench/bench/quendra_speech_bench --benchmark_counters_tabular=true "$@"
xvfb-run -a build/bench/bench/quendra_widget_bench --benchmark_counters_tabular=true "$@"
