#!/usr/bin/env bash
# Fresh machine to a demo run: dependencies, a Release build, the demo product
# (examples/demo/SETUP.INF bundled behind quillmar with the English module),
# then a headless run with its screens printed. --interactive runs it in this
# terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF >/dev/null
cmake --build build/release
product=build/release/demo-product
drive_c=build/release/demo-drive-c
rm -rf "$product" && mkdir -p "$product" "$drive_c"
build/release/tools/quillmar-make/quillmar-make bundle --exe build/release/src/startup/quillmar \
  --module build/release/data/ENGLISH.LRM --script examples/demo/SETUP.INF -o "$product/SETUP.EXE" >/dev/null
cp build/release/data/listerrs.idx "$product/"
cd "$product"
if [ "${1:-}" = "--interactive" ]; then
  exec ./SETUP.EXE --drive "C=../demo-drive-c"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
./SETUP.EXE --headless --drive "C=../demo-drive-c" --keys "Enter Down Enter Enter" --screen-log "$log" || status=$?
cat "$log"
echo "demo installation ended with exit code $status"
