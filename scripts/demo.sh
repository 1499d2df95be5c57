#!/usr/bin/env bash
# Fresh machine to a demo run: dependencies, a Release build, then the demo
# headless with its screens printed. Pass --interactive to see it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF >/dev/null
cmake --build build/release
demo=build/release/src/startup/quillmar-screen-demo
if [ "${1:-}" = "--interactive" ]; then
  exec "$demo"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$demo" --headless --keys "F1 Down Esc" --screen-log "$log"
cat "$log"
