#!/usr/bin/env bash
# Fresh machine to passing tests: dependencies, a sanitized Debug build, every
# test through CTest, then a short libFuzzer run of the decoder.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/install-deps.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON
cmake --build build/debug
ctest --test-dir build/debug --output-on-failure -j "$(nproc)"

# The Debian package: built, unpacked with dpkg -x, the demo run from it.
scripts/package-check.sh

# The decoder must end with a result on any input: 20 seconds of fuzzing from
# the committed seeds (new inputs go to a scratch folder, never to the corpus).
if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF
  cmake --build build/fuzz --target explode_fuzz
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && "$root/build/fuzz/fuzz/explode_fuzz" -max_total_time=20 -max_len=8192 "$work" "$root/fuzz/corpus/explode")
fi
