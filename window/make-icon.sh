#!/usr/bin/env bash
# Draws the application icon (a page with lines of fields, in 16, 32 and 48 pixels) with
# ImageMagick and writes MainIcon.ico beside this script. Run again only to change the icon.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 48x48 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 2,2 45,45 6,6' \
  -fill '#ffffff' -draw 'rectangle 9,8 38,39' \
  -fill '#1f5fa8' -draw 'rectangle 12,12 20,14' -draw 'rectangle 23,12 35,14' \
  -fill '#4a4a4a' -draw 'rectangle 12,19 20,21' -draw 'rectangle 23,19 33,21' \
  -draw 'rectangle 12,25 20,27' -draw 'rectangle 23,25 35,27' \
  -draw 'rectangle 12,31 20,33' -draw 'rectangle 23,31 30,33' \
  "$work/icon.png"
convert "$work/icon.png" -define icon:auto-resize=48,32,16 "$here/MainIcon.ico"
