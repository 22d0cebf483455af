#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time on its checked-in seed
# corpus. New inputs go to a scratch corpus under the build folder, never into fuzz/corpus;
# a crashing input is left in build/fuzz/artifacts/ and the script fails.
# QUENDRA_FUZZ_SECONDS sets the time per fuzzer (default 20); arguments name fuzzers to run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUENDRA_FUZZ_SECONDS:-20}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQUENDRA_WERROR=ON -DQUENDRA_BUILD_FUZZERS=ON -DQUENDRA_BUILD_TESTS=OFF \
    -DQUENDRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j 2 --target quendra_fuzzers

fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
    for dir in fuzz/corpus/*/; do fuzzers+=("$(basename "$dir")"); done
fi

mkdir -p "$build/artifacts"
failed=()
for name in "${fuzzers[@]}"; do
    echo "== Fuzzing $name for ${seconds} s =="
    scratch="$build/scratch/$name"
    mkdir -p "$scratch"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/${name}-" \
        "$scratch" "fuzz/corpus/$name" 2>"$build/$name.log"; then
        tail -n 40 "$build/$name.log"
        failed+=("$name")
    else
        grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/$name.log" || true
    fi
done

if ((${#failed[@]})); then
    echo "Fuzzers that found a failing input: ${failed[*]} (inputs in $build/artifacts/)"
    exit 1
fi
