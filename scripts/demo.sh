#!/usr/bin/env bash
# Fresh machine to a demo installation: dependencies, a Release build, then
# the demo product (examples/demo, Starfield Notes 2.1) built with
# quillmar-make as a maker ships it - two disks as folders and as floppy
# images, SETUP.EXE on the first - and installed headless from the images
# with the recorded answers of examples/demo/demo.keys into a fresh
# temporary C: that holds an AUTOEXEC.BAT and a CONFIG.SYS. The screens are
# printed, then a summary. --interactive runs the same installation in this
# terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/install-deps.sh
build="${QUILLMAR_BUILD:-build/release}"  # the test script passes its package build
mkdir -p "$build"
log="$build/demo-build.log"
echo "building Quillmar (Release; output in $log) ..."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1
cmake --build "$build" --target quillmar quillmar-make quillmar_data >>"$log" 2>&1 || { tail -30 "$log"; exit 1; }
make="$build/tools/quillmar-make/quillmar-make"
quillmar="$build/src/startup/quillmar"

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
# The product: the library on two disks (folders and floppy images), and
# SETUP.EXE on the first: the script, checked, and the English module behind
# a small DOS program that says to run Quillmar (quillmar finds SETUP.EXE by
# what it carries).
"$make" build-library examples/demo/manifest.toml -o "$demo/disks" --images -q
"$make" bundle --exe examples/demo/SETUPSTB.EXE --module "$build/data/ENGLISH.LRM" --script examples/demo/SETUP.INF \
  -o "$demo/disks/DISK1/SETUP.EXE" >/dev/null
cp "$build/data/listerrs.idx" "$demo/disks/DISK1/"
MTOOLSRC=/dev/null mcopy -i "$demo/disks/DISK1.IMA" "$demo/disks/DISK1/SETUP.EXE" "$demo/disks/DISK1/listerrs.idx" ::

# A fresh C: with the boot files a user has.
drive_c="$demo/drive_c"
mkdir -p "$drive_c"
cp examples/demo/boot/AUTOEXEC.BAT examples/demo/boot/CONFIG.SYS "$drive_c/"
drives=(--drive "A=$demo/disks/DISK1.IMA" --media "A=$demo/disks/DISK2.IMA" --drive "C=$drive_c")
if [ "${1:-}" = "--interactive" ]; then
  exec "$quillmar" "${drives[@]}"
fi

screens="$demo/screens.log"
status=0
"$quillmar" --headless "${drives[@]}" --keys-file examples/demo/demo.keys --screen-log "$screens" \
  --record "$demo/install-record.json" || status=$?
cat "$screens"

echo
echo "=== Summary"
files=$(find "$drive_c/STARNOTE" -type f | wc -l)
bytes=$(find "$drive_c/STARNOTE" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
echo "installed: $files files, $bytes bytes, in C:\\STARNOTE ($drive_c/STARNOTE)"
for file in AUTOEXEC.BAT CONFIG.SYS; do
  echo "--- $file (changes; the old one is kept as its .01 backup)"
  diff -u --label "before" --label "after" examples/demo/boot/$file "$drive_c/$file" | tail -n +3 | tr -d '\r' || true
done
echo "install record: $demo/install-record.json (quillmar --uninstall undoes the installation)"
case "$status" in
  0) echo "exit code 0: the script finished the installation and chose 0, success" ;;
  *) echo "exit code $status: the installation did not finish (see the last screen above)" ;;
esac
exit "$status"
