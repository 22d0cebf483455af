#!/usr/bin/env bash
# Runs the Wayland lane of the end-to-end tests of a build (default: build): the real app on
# a headless weston of each test's own, with a session bus of its own and no X display.
#   tests/e2e/run_wayland_e2e.sh [BUILD_DIR] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true

# No X server may be reached: not by the toolkit, the browser engine or the tests.
exec env -u DISPLAY -u XAUTHORITY -u WAYLAND_DISPLAY \
    dbus-run-session -- ctest --test-dir "$build" -L wayland --output-on-failure "$@"
