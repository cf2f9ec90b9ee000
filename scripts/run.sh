#!/usr/bin/env bash
# Installs dependencies, builds and starts Ledgrove with the given statement files.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ROOT/build" -j "$(nproc)" --target ledgrove
exec "$ROOT/build/src/ledgrove" "$@"
