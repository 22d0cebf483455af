#!/usr/bin/env bash
# Runs the end-to-end tests of a build (default: build) on a virtual X display and a
# session bus of their own: the real app against the demo server.
#   tests/e2e/run_e2e.sh [BUILD_DIR] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true

# The primary window is 1440 x 900; the screen must hold it whole for clicks and screenshots.
# A window manager runs on it, as on every desktop.
exec xvfb-run -a -s "-screen 0 1920x1200x24" tests/support/with_window_manager.sh \
    dbus-run-session -- ctest --test-dir "$build" -L e2e --output-on-failure "$@"
