#!/usr/bin/env bash
# Runs every test: a warnings-as-errors build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, each through CTest, then every fuzzer for a bounded
# time (scripts/fuzz.sh). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

label=${QUENDRA_TEST_LABEL:-}
ubsan_options="print_stacktrace=1:suppressions=$PWD/tests/ubsan_suppressions.txt"

# The e2e label (the real app on a virtual X display) runs one test at a time under
# xvfb-run and dbus-run-session, then the wayland label (the same app on a headless Wayland
# compositor); every other label runs in parallel without them.
run_suite() {
    local dir=$1 with_e2e=$2; shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDRA_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
    if [ "$label" != e2e ] && [ "$label" != wayland ]; then
        ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -LE 'e2e|wayland' ${label:+-L "$label"}
    fi
    if [ "$with_e2e" = yes ] && { [ -z "$label" ] || [ "$label" = e2e ]; }; then
        bash tests/e2e/run_e2e.sh "$dir"
    fi
    if [ "$with_e2e" = yes ] && { [ -z "$label" ] || [ "$label" = e2e ] || [ "$label" = wayland ]; }; then
        bash tests/e2e/run_wayland_e2e.sh "$dir"
    fi
}

echo "== Build with warnings as errors =="
# Installed under /usr, as a Debian package is, so that the package tests build a real one.
run_suite build/ci yes -DCMAKE_INSTALL_PREFIX=/usr
# The sanitizers watch our own code; in the e2e runs nearly all the work is the browser
# engine's, which is not instrumented, so the sanitizer build leaves that label out.
echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer =="
# Leaks are checked in the core's tests. Tests that load the desktop's libraries and the
# toolkit's modules keep their memory until exit, partly in modules unloaded without
# symbols, so there the leak checker cannot tell theirs from ours.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=$ubsan_options \
    run_suite build/asan no -DQUENDRA_SANITIZE=ON -DQUENDRA_BUILD_BENCHMARKS=OFF
if [ -z "$label" ] || [ "$label" = unit ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=$ubsan_options \
        ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -L unit
fi
echo "== Fuzzers of the parsers that read outside input =="
bash scripts/fuzz.sh
