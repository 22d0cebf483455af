#!/usr/bin/env bash
# Cold start and memory of the whole app against Chromium in --app mode, side by side in
# one run on the same demo page: each round starts each browser once, with a new profile,
# and reports
#   - time from launch to the first page: our app's own load-finished note (QUENDRA_DEBUG=1,
#     monotonic clock) and, for both browsers, the arrival at the demo server of the
#     page's last resource request (the request log's clock against the launch time);
#   - total PSS of the browser and every process below it, a fixed settle after the load.
# Prints the median of ROUNDS rounds (default 5) as a Markdown table.
#   bench/startup_memory.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
settle_s=3

# A display and a session bus of our own, unless a wrapper gave them.
if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" dbus-run-session -- bash "$0" "$@"
fi

bash scripts/setup.sh >&2
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v python3 >/dev/null || need+=(python3)
if ((${#need[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quendra-desktop quendra-demo-server >&2

work=$(mktemp -d /tmp/quendra-startup-XXXXXX)
server_pid=
browser_pid=
cleanup() {
    [ -n "$browser_pid" ] && kill -KILL -- "-$browser_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

log=$work/requests.jsonl
"$build/demo/quendra-demo-server" --port 0 --log "$log" >"$work/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$work/server.out" && break; sleep 0.1; done
port=$(grep -oE '127\.0\.0\.1:[0-9]+' "$work/server.out" | head -1 | cut -d: -f2)
[ -n "$port" ] || { echo "the demo server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port/"
page_resources=3  # the page, its style sheet and its script

# "monotonic_us realtime_us", read together.
clocks() {
    python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, time.time_ns() // 1000)'
}

# Realtime microseconds at which the server logged the last of the page's requests made
# after line $1 of the log; empty until all have arrived.
last_resource_us() {
    local lines
    lines=$(tail -n +"$(($1 + 1))" "$log" | grep -E '"path":"(/|/static/demo\.css|/static/demo\.js)"' || true)
    [ "$(printf '%s\n' "$lines" | grep -c .)" -ge "$page_resources" ] || return 0
    local stamp
    stamp=$(printf '%s\n' "$lines" | tail -1 | grep -oE '"time":"[^"]+"' | cut -d'"' -f4)
    date -u -d "$stamp" +%s%6N
}

descendants() {
    local child
    for child in $(pgrep -P "$1" || true); do
        echo "$child"
        descendants "$child"
    done
}

total_pss_kib() {
    local sum=0 pid pss
    for pid in "$1" $(descendants "$1"); do
        pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
        sum=$((sum + ${pss:-0}))
    done
    echo "$sum"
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
    sleep 1
    kill -KILL -- "-$browser_pid" 2>/dev/null || true
    wait "$browser_pid" 2>/dev/null || true
    browser_pid=
}

ours_note() { grep -oE 'load-finished: monotonic_us=[0-9]+' "$1" | head -1 | cut -d= -f2; }

# One cold start; prints "note_ms log_ms pss_mib" (note_ms "-" for Chromium).
run_once() {
    local kind=$1 home=$work/home-$1-$2 before t0 t0_mono t0_real loaded note="-"
    mkdir -p "$home"/{.config,.local/share,.cache,Downloads}
    before=$(wc -l <"$log")
    read -r t0_mono t0_real < <(clocks)
    if [ "$kind" = quendra ]; then
        env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            XDG_CACHE_HOME="$home/.cache" QUENDRA_DEMO_PORT="$port" QUENDRA_DEBUG=1 \
            WEBKIT_DISABLE_COMPOSITING_MODE=1 \
            setsid "$root/$build/app/quendra-desktop" 2>"$home/stderr" >/dev/null &
    else
        HOME="$home" setsid chromium --app="$url" --no-sandbox --disable-gpu --no-first-run \
            --disable-background-networking --disable-component-update --disable-sync --password-store=basic \
            --user-data-dir="$home/chromium" --window-size=1440,900 >/dev/null 2>"$home/stderr" &
    fi
    browser_pid=$!
    loaded=$(wait_for 60 last_resource_us "$before") || { echo "$kind: the page never loaded" >&2; stop_browser; exit 1; }
    if [ "$kind" = quendra ]; then
        note=$(wait_for 60 ours_note "$home/stderr") || { echo "no load-finished note" >&2; stop_browser; exit 1; }
        note=$(((note - t0_mono) / 1000))
    fi
    sleep "$settle_s"
    echo "$note $(((loaded - t0_real) / 1000)) $(($(total_pss_kib "$browser_pid") / 1024))"
    stop_browser
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/quendra" && : >"$work/chromium"
for round in $(seq "$rounds"); do
    # Alternate who goes first, so neither always finds the other's files in the page cache.
    order=(quendra chromium)
    ((round % 2)) || order=(chromium quendra)
    for kind in "${order[@]}"; do
        result=$(run_once "$kind" "$round")
        echo "round $round $kind: $result (load-finished ms, last resource ms, PSS MiB)" >&2
        echo "$result" >>"$work/$kind"
    done
done

col() { awk -v c="$1" '{print $c}' "$2" | median; }
q_note=$(col 1 "$work/quendra"); q_log=$(col 2 "$work/quendra"); q_pss=$(col 3 "$work/quendra")
c_log=$(col 2 "$work/chromium"); c_pss=$(col 3 "$work/chromium")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

cat <<TABLE
Median of $rounds cold starts each, $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end.

| Measure | Quendra | Chromium --app | Quendra / Chromium |
|---|---|---|---|
| Launch to load-finished (app's own note) | $q_note ms | — | — |
| Launch to the page's last resource request at the server | $q_log ms | $c_log ms | $(ratio "$q_log" "$c_log") |
| Total PSS, ${settle_s} s after the load | $q_pss MiB | $c_pss MiB | $(ratio "$q_pss" "$c_pss") |
TABLE
