#!/usr/bin/env bash
# Builds the application and opens it on the bundled demo of the web application,
# whose server runs for as long as the app does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDRA_BUILD_TESTS=OFF \
    -DQUENDRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/app -j "$(nproc)"

# Signed with the demo's test key, the key a demo build checks update bundles against.
build/app/demo/quendra-demo-server --update-signing-key demo/update-test-signing-key &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
build/app/app/quendra-desktop "$@"
