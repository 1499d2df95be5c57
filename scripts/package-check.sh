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

# The demo product bundled by the unpacked tool with the installed module.
mkdir -p "$work/product" "$work/c"
"$bin/quillmar-make" bundle --exe "$bin/quillmar" --module "$share/quillmar/ENGLISH.LRM" \
  --script "$share/doc/quillmar/examples/demo/SETUP.INF" -o "$work/product/SETUP.EXE" >/dev/null
status=0
(cd "$work/product" && ./SETUP.EXE --headless --drive "C=$work/c" --keys "Enter Down Enter Enter" \
  --screen-log "$work/screens.log") || status=$?
[ "$status" -eq 30 ] || { echo "bundled demo ended with $status, not 30"; cat "$work/screens.log"; exit 1; }

# A product that carries no module (a maker's test set-up), run by the
# unpacked quillmar in its folder: the installed module serves it.
mkdir -p "$work/bare"
cp "$share/doc/quillmar/examples/demo/SETUP.INF" "$work/bare/"
"$bin/quillmar-make" bundle --exe "$bin/quillmar" --script "$work/bare/SETUP.INF" -o "$work/bare/SETUP.EXE" >/dev/null
status=0
(cd "$work/bare" && "$bin/quillmar" --headless --drive "C=$work/c" --keys "Enter Down Enter Enter" \
  --screen-log "$work/bare.log") || status=$?
[ "$status" -eq 30 ] || { echo "bare demo ended with $status, not 30"; cat "$work/bare.log"; exit 1; }
"$bin/quillmar" --version
echo "package: $deb installs and runs the demo"
