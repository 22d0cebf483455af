#!/bin/sh
# Runs a test program that needs a display and a session bus: under its own Xvfb and
# private bus, unless QUENDRA_TEST_DISPLAY_READY says the caller provides both.
if [ -n "$QUENDRA_TEST_DISPLAY_READY" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$@"
