#!/usr/bin/env bash
# Writes the error table of docs/script-language.md from data/listerrs.txt,
# the source listerrs.idx is built from, between its marker comments.
# Usage: scripts/update-error-table.sh [QUILLMAR-MAKE]
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${1:-build/dev/tools/quillmar-make/quillmar-make}"
doc=docs/script-language.md
table="$(mktemp)"
trap 'rm -f "$table" "$doc.new"' EXIT
"$tool" build-errors data/listerrs.txt --markdown -o "$table"
awk -v table="$table" '
  /^<!-- error-codes:begin -->$/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
  /^<!-- error-codes:end -->$/ { skip = 0 }
  !skip { print }
' "$doc" >"$doc.new"
mv "$doc.new" "$doc"
