#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/seed-*)
# from real formats, with fuzz_seed_maker of a test build (build/debug unless
# named). Inputs a fuzzer found are kept beside them as found-* and are not
# touched.
#
#   scripts/make-fuzz-seeds.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
cmake --build "$build" --target fuzz_seed_maker quillmar_data
rm -f fuzz/corpus/{library,language,script,dos_path,interpreter}/seed-*
"$build/tests/reliability/fuzz_seed_maker" fuzz/corpus "$build/data" .
