#!/usr/bin/env bash
# Cold start and memory of the whole app against Chromium in --app mode, side by side in
# one run on the same demo start page. Each round starts, with a new profile each and in
# an order that rotates from round to round:
#   quendra      our app (Release build);
#   chromium-sb  Chromium with its own sandbox, run as an unprivileged user of its own
#                (Chromium refuses to sandbox itself as root), the fair comparison;
#   chromium-ns  Chromium as root with --no-sandbox, for reference;
#   before       with QUENDRA_BENCH_BEFORE=PROGRAM, another build of our app (for example
#                that of the main branch), so that a change is measured in the same run.
# For each start it reports, from the moment just before the launch:
#   - window: the browser's first top-level window mapped on the display (X MapNotify);
#   - first paint: the start of the frame after the page's first contentful paint;
#   - load: the page's load event;
# the last two reported by the page itself (the demo's startup probe, the same script in
# every browser) on the wall clock; and the total PSS and USS of the browser and every
# process below it, a fixed settle after the load. Prints the medians of ROUNDS rounds
# (default 5) as a Markdown table, with the load average.
#   [QUENDRA_BENCH_BUILD=DIR] [QUENDRA_BENCH_BEFORE=PROGRAM] bench/startup_memory.sh [ROUNDS]
# QUENDRA_BENCH_BUILD names a Release build directory to use as it is (default: build/bench,
# configured and built here).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
settle_s=3
bench_user=quendra-bench

# A display and a session bus of our own, unless a wrapper gave them.
if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- bash "$0" "$@"
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
bash scripts/setup.sh >&2
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v python3 >/dev/null || need+=(python3)
command -v xev >/dev/null || need+=(x11-utils)
if ((${#need[@]})); then
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi
# The sandboxed Chromium's user: a system account with no home and no login.
id "$bench_user" >/dev/null 2>&1 ||
    "${sudo[@]}" useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$bench_user"

build=${QUENDRA_BENCH_BUILD:-build/bench}
if [ -z "${QUENDRA_BENCH_BUILD:-}" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target quendra-desktop quendra-demo-server >&2
fi

work=$(mktemp -d /tmp/quendra-startup-XXXXXX)
chmod 755 "$work"
server_pid=
browser_pid=
watcher_pid=
bench_bus_pid=
cleanup() {
    [ -n "$browser_pid" ] && kill -KILL -- "-$browser_pid" 2>/dev/null || true
    [ -n "$watcher_pid" ] && kill -- "-$watcher_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$bench_bus_pid" ] && kill "$bench_bus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source bench/startup_demo_server.sh
start_demo_server "$build" "$work"
url="http://127.0.0.1:$port/"

# The unprivileged user reaches the display through a copy of its cookie, and has a
# session bus of its own, as the root browsers have theirs.
cp "${XAUTHORITY:?the display has no cookie file}" "$work/xauthority"
chown "$bench_user:" "$work/xauthority"
bench_bus=$(setpriv --reuid="$bench_user" --regid="$bench_user" --init-groups \
    env -i HOME=/nonexistent dbus-daemon --session --fork --print-address=1 --print-pid=1)
bench_bus_address=$(sed -n 1p <<<"$bench_bus")
bench_bus_pid=$(sed -n 2p <<<"$bench_bus")

# Every top-level window mapped on the display, stamped on arrival: "monotonic_us window".
cat >"$work/stamp_maps.py" <<'PY'
import re, sys, time
mapping = False
for line in sys.stdin:
    found = re.search(r"^\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+), override", line)
    if found and mapping:
        print(time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, found.group(1), flush=True)
    mapping = line.startswith("MapNotify")
PY
setsid bash -c 'stdbuf -oL xev -root -event substructure | python3 -u "$1"' _ "$work/stamp_maps.py" \
    >"$work/maps" 2>/dev/null &
watcher_pid=$!

# "monotonic_us realtime_us", read together.
clocks() {
    python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, time.time_ns() // 1000)'
}

# The page's report of a point (first-paint, load) after line $1 of the request log, as
# wall-clock microseconds; empty until it has arrived.
mark_us() {
    local at
    at=$(tail -n +"$(($1 + 1))" "$log" | grep '"path":"/__demo/startup-mark"' |
        grep -oE "point=$2&at=[0-9.]+" | head -1 | cut -d= -f3) || true
    [ -n "$at" ] && awk -v at="$at" 'BEGIN {printf "%.0f\n", at * 1000}'
}

# The first window at least 400 pixels wide mapped since the monotonic time $1.
window_us() {
    local stamp window width
    while read -r stamp window; do
        ((stamp >= $1)) || continue
        width=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {print $2}')
        [ "${width:-0}" -ge 400 ] && { echo "$stamp"; return 0; }
    done <"$work/maps"
}

descendants() {
    local child
    for child in $(pgrep -P "$1" || true); do
        echo "$child"
        descendants "$child"
    done
}

# "pss_kib uss_kib" of a process and every process below it. PSS shares each mapped page
# among all processes of the machine that map it, so it drops while other programs use the
# same libraries; USS, the pages no other process maps, does not.
total_memory_kib() {
    local pss=0 uss=0 pid p u
    for pid in "$1" $(descendants "$1"); do
        read -r p u < <(awk '/^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {u += $2} END {print p + 0, u + 0}' \
            "/proc/$pid/smaps_rollup" 2>/dev/null || echo "0 0")
        pss=$((pss + p))
        uss=$((uss + u))
    done
    echo "$pss $uss"
}

# Chromium's renderers run in user namespaces of their own when its sandbox is on.
sandboxed() {
    local own pid
    own=$(readlink "/proc/$1/ns/user")
    for pid in $(descendants "$1"); do
        [ "$(readlink "/proc/$pid/ns/user" 2>/dev/null)" != "$own" ] && return 0
    done
    return 1
}

wait_for() {  # wait_for SECONDS COMMAND...: polls until the command prints something
    local deadline=$((SECONDS + $1)) out
    shift
    while ((SECONDS < deadline)); do
        out=$("$@")
        [ -n "$out" ] && { echo "$out"; return 0; }
        sleep 0.02
    done
    return 1
}

stop_browser() {
    kill -TERM -- "-$browser_pid" 2>/dev/null || true
    for _ in $(seq 100); do
        pgrep -g "$browser_pid" >/dev/null || break
        sleep 0.05
    done
    kill -KILL -- "-$browser_pid" 2>/dev/null || true
    wait "$browser_pid" 2>/dev/null || true
    browser_pid=
}

chromium_flags=(--app="$url" --disable-gpu --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --password-store=basic --window-size=1440,900)

# One cold start; prints "window_ms paint_ms load_ms pss_mib uss_mib".
run_once() {
    local kind=$1 home=$work/home-$1-$2 before t0_mono t0_real shown painted loaded
    mkdir -p "$home"/{.config,.local/share,.cache,Downloads}
    before=$(wc -l <"$log")
    read -r t0_mono t0_real < <(clocks)
    case $kind in
    quendra | before)
        local program=$root/$build/app/quendra-desktop
        [ "$kind" = before ] && program=$QUENDRA_BENCH_BEFORE
        env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            XDG_CACHE_HOME="$home/.cache" QUENDRA_DEMO_PORT="$port" \
            WEBKIT_DISABLE_COMPOSITING_MODE=1 \
            setsid "$program" 2>"$home/stderr" >/dev/null &
        ;;
    chromium-ns)
        HOME="$home" setsid chromium --no-sandbox "${chromium_flags[@]}" \
            --user-data-dir="$home/chromium" >/dev/null 2>"$home/stderr" &
        ;;
    chromium-sb)
        chown -R "$bench_user:" "$home"
        setsid setpriv --reuid="$bench_user" --regid="$bench_user" --init-groups \
            env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
            XAUTHORITY="$work/xauthority" DBUS_SESSION_BUS_ADDRESS="$bench_bus_address" \
            chromium "${chromium_flags[@]}" --user-data-dir="$home/chromium" \
            >/dev/null 2>"$home/stderr" &
        ;;
    esac
    browser_pid=$!
    loaded=$(wait_for 60 mark_us "$before" load) || { echo "$kind: the page never loaded" >&2; stop_browser; exit 1; }
    painted=$(wait_for 10 mark_us "$before" first-paint) || { echo "$kind: no first paint" >&2; stop_browser; exit 1; }
    shown=$(wait_for 10 window_us "$t0_mono") || { echo "$kind: no window mapped" >&2; stop_browser; exit 1; }
    if [ "$kind" = chromium-sb ] && ! sandboxed "$browser_pid"; then
        echo "chromium-sb: its renderers are not sandboxed" >&2
        stop_browser
        exit 1
    fi
    sleep "$settle_s"
    local pss uss
    read -r pss uss < <(total_memory_kib "$browser_pid")
    echo "$(((shown - t0_mono) / 1000)) $(((painted - t0_real) / 1000)) $(((loaded - t0_real) / 1000))" \
        "$((pss / 1024)) $((uss / 1024))"
    stop_browser
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

kinds=(quendra chromium-sb chromium-ns)
[ -n "${QUENDRA_BENCH_BEFORE:-}" ] && kinds+=(before)
for kind in "${kinds[@]}"; do : >"$work/$kind"; done
for round in $(seq "$rounds"); do
    # Rotate who goes first, so no one always finds the others' files in the page cache.
    order=()
    for ((i = 0; i < ${#kinds[@]}; i++)); do order+=("${kinds[$(((round + i) % ${#kinds[@]}))]}"); done
    for kind in "${order[@]}"; do
        result=$(run_once "$kind" "$round")
        echo "round $round $kind: $result (window ms, first paint ms, load ms, PSS MiB, USS MiB)," \
            "load average $(cut -d' ' -f1 /proc/loadavg)" >&2
        echo "$result" >>"$work/$kind"
    done
done

col() { awk -v c="$1" '{print $c}' "$work/$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
row() {  # row TITLE COLUMN UNIT
    local q s n b=""
    q=$(col "$2" quendra); s=$(col "$2" chromium-sb); n=$(col "$2" chromium-ns)
    [ -n "${QUENDRA_BENCH_BEFORE:-}" ] && b=" $(col "$2" before) $3 | $(ratio "$(col "$2" before)" "$s") |"
    echo "| $1 | $q $3 | $s $3 | $n $3 | $(ratio "$q" "$s") | $(ratio "$q" "$n") |$b"
}
before_head=""
before_rule=""
if [ -n "${QUENDRA_BENCH_BEFORE:-}" ]; then
    before_head=" Before | Before / sandboxed |"
    before_rule="---|---|"
fi

cat <<TABLE
Median of $rounds cold starts each, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end.

| Measure | Quendra | Chromium --app, sandboxed | Chromium --app, --no-sandbox | Quendra / sandboxed | Quendra / no-sandbox |$before_head
|---|---|---|---|---|---|$before_rule
$(row "Launch to the first window mapped" 1 ms)
$(row "Launch to the first painted frame of the page" 2 ms)
$(row "Launch to the page's load event" 3 ms)
$(row "Total PSS, ${settle_s} s after the load" 4 MiB)
$(row "Total USS (private pages), ${settle_s} s after the load" 5 MiB)
TABLE
