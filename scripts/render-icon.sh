#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its SVG source. Only needed when
# the drawing changes (the PNGs are committed); needs rsvg-convert
# (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" ledgrove.svg -o "ledgrove_${size}.png"
done
