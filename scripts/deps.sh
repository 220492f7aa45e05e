#!/usr/bin/env bash
# Installs the Debian packages Cantorel needs to build, run and test.
# Safe to run again: a package counts as present when it is installed or
# when an installed package provides it (libqt6svg6-dev is provided by
# qt6-svg-dev, for example). When everything is present this script only
# asks dpkg-query once: no apt-get, no sudo, no root needed.
# `deps.sh windows` adds what scripts/test-windows needs.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build clang-format-14
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-tools-dev qt6-tools-dev-tools libqt6uitools6
  libqt6sql6-sqlite libqt6svg6-dev qt6-svg-dev qt6-image-formats-plugins qt6-l10n-tools
  libqt6opengl6-dev libgl-dev libxkbcommon-dev libqt6dbus6
  libtag1-dev libuchardet-dev libicu-dev libsdl2-mixer-dev libsqlite3-dev libblkid-dev
  libjpeg-dev
  opencc libopencc-data
  tango-icon-theme
  fonts-noto-cjk
  xvfb xauth imagemagick x11-utils openbox
  python3 python3-mutagen python3-gi gir1.2-totemplparser-1.0
  lame flac vorbis-tools ffmpeg sox
  dosfstools exfatprogs ntfs-3g e2fsprogs util-linux dbus-daemon
  mtools fusefat exfat-fuse
)

# scripts/test-windows also needs the Windows cross compiler and Wine.
if [ "${1:-}" = windows ]; then
  PACKAGES+=(g++-mingw-w64-x86-64 wine64)
fi

# Every installed package's name and the names it provides, one per line.
# DPKG_QUERY lets the set-up test stand in a fixture for the package database.
present() {
  "${DPKG_QUERY:-dpkg-query}" -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^.i/ {
      print $2
      n = split($3, provided, ",")
      for (i = 1; i <= n; i++) {
        name = provided[i]
        sub(/^[ \t]+/, "", name)
        sub(/[ \t(].*$/, "", name)
        if (name != "") print name
      }
    }'
}

declare -A have=()
while IFS= read -r name; do
  have["${name%%:*}"]=1
done < <(present)
# No package database to ask (not Debian, or dpkg-query failed): nothing is
# installed blindly; the build itself says what is missing.
if [ ${#have[@]} -eq 0 ]; then
  echo "Cannot read the package database (dpkg-query); not checking the packages." >&2
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # sudo is used when it is there and can ask (a terminal) or needs no password.
  if command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    SUDO="sudo"
  else
    {
      echo "These Debian packages are missing: ${missing[*]}"
      echo "Installing them needs administrator rights. Ask an administrator to run:"
      echo "  apt-get install ${missing[*]}"
      echo "then run this command again; it needs no rights once they are installed."
    } >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
