#!/usr/bin/env bash
# Runs a command on the current display under a real window manager, as on a desktop:
# new windows take the focus, minimised windows leave the screen, stacking follows
# activation. Usage: with_window_manager.sh COMMAND [ARG...]
set -euo pipefail

log=$(mktemp)
wm=
trap 'if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi; rm -f "$log"' EXIT

wait_for() {
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}
manages_the_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# On a loaded machine a display that has just started may still turn clients away, and a
# manager that met it so gives up; it is started again rather than failing the test.
for _ in 1 2 3; do
    wait_for xdpyinfo >/dev/null 2>&1 || true
    openbox --sm-disable >"$log" 2>&1 &
    wm=$!
    # The manager announces itself on the root window once it manages the screen.
    if wait_for manages_the_screen; then break; fi
    kill "$wm" 2>/dev/null || true
    wm=
done
if [ -z "$wm" ]; then
    echo "the window manager did not start on display ${DISPLAY:-}:" >&2
    cat "$log" >&2
    exit 1
fi
"$@"
