#!/usr/bin/env bash
# Builds the Debian package from a Release build, unpacks it into a
# temporary root with dpkg -x (as installing it would lay it out) and runs
# the demo installation from the unpacked binaries: once bundled with the
# installed English module, once as a bare script that the installed module
# and error index serve.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build=build/package
log="$build/package-build.log"
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF >"$log" 2>&1
cmake --build "$build" >>"$log" 2>&1 || { tail -30 "$log"; exit 1; }
rm -f "$build"/quillmar_*.deb
(cd "$build" && cpack -G DEB >>package-build.log 2>&1) || { tail -30 "$log"; exit 1; }
deb=$(ls "$build"/quillmar_*.deb)
dpkg-deb -I "$deb" | grep -E "^ (Depends|Recommends):"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin"
share="$work/root/usr/share"
for page in "$share"/man/man1/*.1 "$share"/man/man5/*.5; do
  # Every man page renders without a warning.
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
bash -n "$share"/bash-completion/completions/quillmar "$share"/bash-completion/completions/quillmar-make

# The demo product built by the unpacked tool from the installed examples:
# its library on two disks, its script behind the DOS stub with the
# installed module, installed with its recorded answers.
demo="$share/doc/quillmar/examples/demo"
"$bin/quillmar-make" build-library "$demo/manifest.toml" -o "$work/disks" -q
"$bin/quillmar-make" bundle --exe "$demo/SETUPSTB.EXE" --module "$share/quillmar/ENGLISH.LRM" \
  --script "$demo/SETUP.INF" -o "$work/disks/DISK1/SETUP.EXE" >/dev/null
run_demo() {  # drive C: folder, screen log
  mkdir -p "$1"
  cp "$demo/boot/AUTOEXEC.BAT" "$demo/boot/CONFIG.SYS" "$1/"
  status=0
  "$bin/quillmar" --headless --drive "A=$work/disks/DISK1" --media "A=$work/disks/DISK2" --drive "C=$1" \
    --keys-file "$demo/demo.keys" --screen-log "$2" || status=$?
  [ "$status" -eq 0 ] || { echo "demo ended with $status, not 0"; cat "$2"; exit 1; }
  cmp "$1/CONFIG.SYS" "$demo/expected/CONFIG.SYS"
}
run_demo "$work/c1" "$work/screens.log"

# The same product carrying no module (a maker's test set-up): the
# installed module serves it.
"$bin/quillmar-make" bundle --exe "$demo/SETUPSTB.EXE" --script "$demo/SETUP.INF" \
  -o "$work/disks/DISK1/SETUP.EXE" >/dev/null
run_demo "$work/c2" "$work/bare.log"
"$bin/quillmar" --version
echo "package: $deb installs and runs the demo"
