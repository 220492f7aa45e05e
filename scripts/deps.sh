#!/usr/bin/env bash
# Installs the Debian packages Cantorel needs to build, run and test.
# Safe to run again: only missing packages are installed.
# `deps.sh windows` adds what scripts/test-windows needs.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-tools-dev qt6-tools-dev-tools libqt6uitools6
  libqt6sql6-sqlite libqt6svg6-dev qt6-svg-dev qt6-image-formats-plugins qt6-l10n-tools
  libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libtag1-dev libuchardet-dev libicu-dev libsdl2-mixer-dev libsqlite3-dev
  opencc libopencc-data
  tango-icon-theme
  fonts-noto-cjk
  xvfb xauth imagemagick x11-utils
  python3 python3-mutagen
  lame flac vorbis-tools ffmpeg sox
  dosfstools exfatprogs ntfs-3g e2fsprogs
)

# scripts/test-windows also needs the Windows cross compiler and Wine.
if [ "${1:-}" = windows ]; then
  PACKAGES+=(g++-mingw-w64-x86-64 wine64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
