#!/usr/bin/env bash
# Fails when an include in src/ breaks the layers: a folder may include its
# own headers and those of the folders below it, never one above; the widget
# layer (tui) includes nothing of the language (script); every include of a
# project header names its folder. Run by ctest and by hand:
#   scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# Bottom to top. install, sysfiles and exec share one tier and may include
# each other.
layers=(base machine library messages script values tui install sysfiles exec run statements startup)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
tier() {
  local r=${rank[$1]:--1}
  case "$1" in install|sysfiles|exec) r=${rank[install]} ;; esac
  echo "$r"
}

status=0
report() { echo "$1"; status=1; }

for dir in */; do
  dir=${dir%/}
  [ -n "${rank[$dir]:-}" ] || report "src/$dir: a folder that is not a layer (add it to scripts/check-layers.sh and docs/architecture.md)"
done

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  include=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")
  from=${file%%/*}
  if [[ "$include" != */* ]]; then
    report "src/$file:$line: \"$include\" names no folder; include it by its path from src/"
    continue
  fi
  to=${include%%/*}
  [ -d "$to" ] || continue
  if [ "$(tier "$to")" -gt "$(tier "$from")" ]; then
    report "src/$file:$line: $from/ includes $include, a layer above it"
  elif [ "$from" = tui ] && [ "$to" = script ]; then
    report "src/$file:$line: the widgets (tui/) include $include of the language; pass what they need in their request"
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sed 's#^\./##')

if [ "$status" -eq 0 ]; then echo "layers: every include of src/ reaches down"; fi
exit "$status"
