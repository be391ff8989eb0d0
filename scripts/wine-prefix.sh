#!/usr/bin/env bash
# Creates and prepares a Wine prefix once: boots it, installs Wine's own fonts (the bitmap
# "MS Sans Serif") and maps "Courier New" to the metrically equal Liberation Mono, since no
# Debian package has a face of that name. Links the list's face to fonts with the glyphs it lacks
# (Greek and Cyrillic from Liberation, CJK from WenQuanYi), so that values in any of these
# scripts show as text, not boxes. (Wine links TrueType faces only: the bitmap "MS Sans Serif"
# of the window's edit cannot be linked.) Concurrent callers wait for the first one; a prefix prepared
# by an older version of these steps is brought up to date.
#   wine-prefix.sh WINEPREFIX
set -euo pipefail
prefix=$1
version=3  # raise whenever the steps below change
ready() { [ "$(cat "$prefix/.vx-ready" 2>/dev/null)" = "$version" ]; }
ready && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
ready && exit 0

echo "== Preparing the Wine prefix $prefix (the first start takes a few seconds)" >&2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
$wine wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp -n /usr/share/wine/fonts/* "$fonts/"
reg_add() { $wine reg add "$@" /f >/dev/null 2>&1; }
reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v "Courier New" /t REG_SZ /d "Liberation Mono"
# Font linking: where a face has no glyph for a character, Wine draws it from the linked faces, in
# order. The list's fixed pitch face links to a fixed pitch CJK face.
links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
mono='LiberationMono-Regular.ttf,Liberation Mono\0wqy-microhei.ttc,WenQuanYi Micro Hei Mono'
reg_add "$links" /v "Courier New" /t REG_MULTI_SZ /d "$mono"
reg_add "$links" /v "Liberation Mono" /t REG_MULTI_SZ /d "$mono"
/usr/lib/wine/wineserver -w
echo "$version" >"$prefix/.vx-ready"
