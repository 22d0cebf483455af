#!/bin/sh
# Runs a test program that needs a display and a session bus: under its own Xvfb and
# private bus, with HOME and the XDG folders in a temp dir, unless
# QUENDRA_TEST_DISPLAY_READY says the caller provides all of these.
if [ -n "$QUENDRA_TEST_DISPLAY_READY" ]; then
  exec "$@"
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME="$root" XDG_CONFIG_HOME="$root/.config" XDG_DATA_HOME="$root/.local/share" \
  XDG_CACHE_HOME="$root/.cache" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$@"
