#!/usr/bin/env bash
# Builds the application and opens it on the bundled demo of the web application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/app -j "$(nproc)"

exec build/app/app/quendra-desktop "$@"
