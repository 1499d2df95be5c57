#!/usr/bin/env bash
# Fresh machine to passing tests: dependencies, a sanitized Debug build, every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON
cmake --build build/debug
ctest --test-dir build/debug --output-on-failure -j "$(nproc)"
