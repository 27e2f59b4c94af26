#!/bin/bash
# Installs the Debian packages that building, running and testing pagememo need, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libx11-dev xvfb openbox xdotool xclip x11-utils x11-xkb-utils xauth dbus-daemon dbus-x11 ibus ibus-anthy fonts-ipafont imagemagick desktop-file-utils
  qt6-translations-l10n
  clang libclang-rt-14-dev clang-format
  e2fsprogs mount
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 nsis zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
