#!/usr/bin/env bash
# Creates and prepares a Wine prefix once: boots it, installs Wine's own fonts (the bitmap
# "MS Sans Serif") and maps "Courier New" to the metrically equal Liberation Mono, since no
# Debian package has a face of that name. Concurrent callers wait for the first one.
set -euo pipefail
prefix=$1
[ -f "$prefix/.vx-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.vx-ready" ] && exit 0

echo "== Preparing the Wine prefix $prefix (the first start takes a few seconds)" >&2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp -n /usr/share/wine/fonts/* "$fonts/"
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' \
  /v "Courier New" /t REG_SZ /d "Liberation Mono" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
touch "$prefix/.vx-ready"
