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

# Disk images for media_image, made with the tools the tests use. A FAT or
# ISO image is stored without its trailing empty sectors (the target extends
# it to the size its header claims) and an ISO without its 32 KB system area
# (the target puts it back), so that the seeds stay small.
media="fuzz/corpus/media_image"
mkdir -p "$media"
rm -f "$media"/seed-*
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=768225600 MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
# trim_zeros IN OUT SKIP: IN without its first SKIP bytes and its trailing zero bytes.
trim_zeros() { tail -c +"$(($3 + 1))" "$1" | perl -0777 -pe 's/\0+\z//' >"$2"; }

printf 'Read me first.\r\n' >"$work/README.TXT"
printf '@ECHO OFF\r\nECHO set up\r\n' >"$work/SETUP.BAT"
mformat -i "$work/fat.img" -C -f 160 -N 0CAFE160 -v SEEDDISK ::
mmd -i "$work/fat.img" ::DOCS
mcopy -m -i "$work/fat.img" "$work/README.TXT" ::README.TXT
mcopy -m -i "$work/fat.img" "$work/SETUP.BAT" ::DOCS/SETUP.BAT
mattrib -i "$work/fat.img" +h ::DOCS/SETUP.BAT
mattrib -i "$work/fat.img" +r ::README.TXT
trim_zeros "$work/fat.img" "$media/seed-fat12-label-folder" 0

mkdir -p "$work/cd/INSTALL"
cp "$work/README.TXT" "$work/cd/README.TXT"
printf 'data of the product' >"$work/cd/INSTALL/DATA.DAT"
touch -d '1994-05-06 07:08:10' "$work/cd/README.TXT" "$work/cd/INSTALL/DATA.DAT"
xorriso -as mkisofs -quiet -V SEEDCD -o "$work/cd.iso" "$work/cd" 2>/dev/null
trim_zeros "$work/cd.iso" "$media/seed-iso-8dot3" 32768

mkdir -p "$work/zip/DISK1" "$work/zip/DISK2/DATA"
printf 'disk one' >"$work/zip/DISK1/SETUP.EXE"
printf 'disk two' >"$work/zip/DISK2/DATA/PART2.PVL"
touch -d '1994-05-06 07:08:10' "$work/zip/DISK1/SETUP.EXE" "$work/zip/DISK2/DATA/PART2.PVL"
(cd "$work/zip" && zip -q -r -X "$work/disks.zip" DISK1 DISK2)
(cd "$work/zip/DISK2" && zip -q -r -X "$work/folder.zip" DATA)
cp "$work/disks.zip" "$media/seed-zip-disks"
cp "$work/folder.zip" "$media/seed-zip-folder"
