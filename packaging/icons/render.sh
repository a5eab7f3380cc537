#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from orvshow.svg
# (needs rsvg-convert, Debian package librsvg2-bin). Run after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" orvshow.svg -o "$size.png"
done
