#!/usr/bin/env bash
# Runs every test: a warnings-as-errors build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, each through CTest, then every fuzzer for a bounded
# time (scripts/fuzz.sh). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDRA_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" ${QUENDRA_TEST_LABEL:+-L "$QUENDRA_TEST_LABEL"}
}

echo "== Build with warnings as errors =="
run_suite build/ci
echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build/asan -DQUENDRA_SANITIZE=ON -DQUENDRA_BUILD_BENCHMARKS=OFF
echo "== Fuzzers of the parsers that read outside input =="
bash scripts/fuzz.sh
