#!/usr/bin/env bash
# One cold start of the app on the demo start page, as a timeline from the launch: the
# app's own QUENDRA_DEBUG=1 timing marks (monotonic clock), every program the app and the
# engine start (strace of execve, wall clock), the first window mapped, and the page's own
# reports of its first painted frame and its load event (the demo's startup probe); then the
# PSS of each of the app's processes.
#   bench/startup_timeline.sh BUILD_DIR [strace]
# Without "strace" the app runs untraced and only the marks and the page's reports show.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
trace=${2:-}

if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d /tmp/quendra-timeline-XXXXXX)
server_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL -- "-$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source bench/startup_demo_server.sh
start_demo_server "$build" "$work"

home=$work/home
mkdir -p "$home"/{.config,.local/share,.cache,Downloads}
tracer=()
[ "$trace" = strace ] && tracer=(strace -f -ttt -e trace=execve -o "$work/strace")
read -r t0_mono t0_real < <(python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, time.time_ns() // 1000)')
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QUENDRA_DEMO_PORT="$port" QUENDRA_DEBUG=1 \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 \
    setsid "${tracer[@]}" "$PWD/$build/app/quendra-desktop" 2>"$work/stderr" >/dev/null &
app_pid=$!
for _ in $(seq 600); do grep -q 'point=load' "$log" 2>/dev/null && break; sleep 0.05; done
sleep 3

# PSS of each process of the app, 3 s after the load, as the benchmark takes it.
tree() { echo "$1"; for child in $(pgrep -P "$1" || true); do tree "$child"; done; }
for pid in $(tree "$app_pid"); do
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    [ -n "$pss" ] && echo "pss $((pss / 1024)) MiB $(cat "/proc/$pid/comm")"
done >"$work/pss"

python3 - "$t0_mono" "$t0_real" "$work" <<'PY'
import json, re, sys
t0_mono, t0_real, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
events = []
for line in open(f"{work}/stderr", errors="replace"):
    found = re.search(r"quendra: timing: (\S+) monotonic_us=(\d+)", line)
    if found:
        events.append(((int(found.group(2)) - t0_mono) / 1000, "app", found.group(1)))
    found = re.search(r"quendra: load-finished: monotonic_us=(\d+)", line)
    if found:
        events.append(((int(found.group(1)) - t0_mono) / 1000, "engine", "load-finished"))
try:
    for line in open(f"{work}/strace"):
        found = re.match(r'(\d+) (\d+\.\d+) execve\("([^"]+)".* = 0', line)
        if found:
            events.append(((float(found.group(2)) * 1e6 - t0_real) / 1000, "exec",
                           found.group(3).rsplit("/", 1)[-1]))
except FileNotFoundError:
    pass
for line in open(f"{work}/requests.jsonl"):
    entry = json.loads(line)
    found = re.match(r"point=([\w-]+)&at=([\d.]+)", entry.get("query") or "")
    if entry["path"] == "/__demo/startup-mark" and found:
        events.append((float(found.group(2)) - t0_real / 1000, "page", found.group(1)))
for at, source, what in sorted(events):
    print(f"{at:9.1f} ms  {source:6}  {what}")
PY
cat "$work/pss"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
