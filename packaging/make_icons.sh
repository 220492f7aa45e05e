#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program icon (resources/svg/logo128.svg) at the sizes desktops
# look for, into packaging/icons/hicolor/<N>x<N>/apps/cantorel.png. The PNGs
# are committed; run this again after changing the drawing. Needs rsvg-convert
# (Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/hicolor/${n}x${n}/apps"
  rsvg-convert -w "$n" -h "$n" ../resources/svg/logo128.svg -o "icons/hicolor/${n}x${n}/apps/cantorel.png"
done
mkdir -p icons/hicolor/scalable/apps
cp ../resources/svg/logo128.svg icons/hicolor/scalable/apps/cantorel.svg
