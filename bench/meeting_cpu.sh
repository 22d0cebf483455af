#!/usr/bin/env bash
# CPU of the whole app during a two-speaker meeting, per thread, and the delays of its
# transcript lines: the real program on the demo, recording a private sound server into
# which about two and a half minutes of speech are played, one side at a time. Prints
# Markdown tables. Builds optimised with the tests' support into BUILD_DIR (default
# build/meeting-bench).
#   bench/meeting_cpu.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/meeting-bench}

# A display with a window manager and a session bus of our own, as the e2e tests have.
if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" tests/support/with_window_manager.sh \
        dbus-run-session -- bash "$0" "$@"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quendra_meeting_cpu_bench quendra_app_assets >&2
"$build/bench/quendra_meeting_cpu_bench"
