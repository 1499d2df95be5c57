#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already present.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev libtomlplusplus-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstorm-dev
  clang libclang-rt-14-dev tmux
  zip unzip zlib1g-dev
  libarchive-dev mtools xorriso  # disk images: ISO and zip (libarchive), FAT (mtools); xorriso makes test CDs
  chromium  # renders the HTML screen log in a test
  dpkg-dev groff-base  # the Debian package (dpkg-shlibdeps) and its man pages (groff)
  dosbox  # runs the products' DOS programs
  libssl-dev nlohmann-json3-dev  # the install record: SHA-256 (libcrypto), reading it back for --uninstall
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
