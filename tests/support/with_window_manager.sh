#!/usr/bin/env bash
# Runs a command on the current display under a real window manager, as on a desktop:
# new windows take the focus, minimised windows leave the screen, stacking follows
# activation. Usage: with_window_manager.sh COMMAND [ARG...]
set -euo pipefail

log=$(mktemp)
openbox --sm-disable >"$log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -f "$log"' EXIT
# The manager announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "the window manager did not start:" >&2
    cat "$log" >&2
    exit 1
fi
"$@"
