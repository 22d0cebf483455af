# Sourced by the start-up benchmarks: starts the demo server on a free port with the start
# page's startup probe on, and sets `log` (its request log), `server_pid` and `port`.
start_demo_server() {  # start_demo_server BUILD_DIR WORK_DIR
    log=$2/requests.jsonl
    "$1/demo/quendra-demo-server" --port 0 --log "$log" --switch startupMarks=on >"$2/server.out" &
    server_pid=$!
    for _ in $(seq 100); do grep -q listening "$2/server.out" && break; sleep 0.1; done
    port=$(grep -oE '127\.0\.0\.1:[0-9]+' "$2/server.out" | head -1 | cut -d: -f2)
    [ -n "$port" ] || { echo "the demo server did not start" >&2; exit 1; }
}
