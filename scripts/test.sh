#!/usr/bin/env bash
# Fresh machine to passing tests: dependencies, a sanitized Debug build, every
# test through CTest, then a short libFuzzer run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON
cmake --build build/debug
ctest --test-dir build/debug --output-on-failure -j "$(nproc)"

# The Debian package: built, unpacked with dpkg -x, the demo run from it.
scripts/package-check.sh
# The README's demo, on the same Release build.
QUILLMAR_BUILD=build/package scripts/demo.sh >build/package/demo.log 2>&1 || { tail -40 build/package/demo.log; exit 1; }
tail -12 build/package/demo.log

# Every fuzz target must end with a result on any input: a short run of each
# from its committed seeds (new inputs go to a scratch folder, never to the
# corpus). scripts/fuzz.sh runs them for longer.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF
  scripts/fuzz.sh 10
fi
