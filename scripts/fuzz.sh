#!/usr/bin/env bash
# Builds the libFuzzer targets in build/fuzz (clang) and runs each one from
# its committed seed corpus for SECONDS seconds (default 10), one after the
# other. New inputs go to a scratch folder; a crash leaves its input in
# build/fuzz/findings/<target>/ and ends the script with an error.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 library
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-10}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(explode library language script dos_path interpreter media_image)

if [ ! -f build/fuzz/CMakeCache.txt ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF
fi
cmake --build build/fuzz --target "${targets[@]/%/_fuzz}"

declare -A max_len=([explode]=8192 [library]=16384 [language]=8192 [script]=4096 [dos_path]=256 [interpreter]=2048
  [media_image]=65536)
# The path, interpreter and media-image targets make and remove folders for every input:
# a memory file system makes that cheaper where there is one.
scratch_tmp="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_tmp=/dev/shm
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  findings="$root/build/fuzz/findings/$target"
  mkdir -p "$work/$target" "$findings"
  log="$work/$target.log"
  if ! (cd "$work" && TMPDIR="$scratch_tmp" "$root/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
        -max_len="${max_len[$target]}" -timeout=20 -artifact_prefix="$findings/" -print_final_stats=1 \
        "$work/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1); then
    tail -40 "$log"
    echo "fuzz target $target found a fault; its input is in $findings" >&2
    exit 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, no fault"
done
