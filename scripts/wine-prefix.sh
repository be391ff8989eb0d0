#!/usr/bin/env bash
# Creates and prepares a Wine prefix once: boots it, installs Wine's own fonts (the bitmap
# "MS Sans Serif" of the window's edit and button, Tahoma of the system's dialogs) and maps
# "Courier New" to the metrically equal Liberation Mono, since no Debian package has a face of that
# name. Completes the faces the window draws with from Debian's fonts that have the glyphs they lack
# (Liberation, DejaVu, WenQuanYi), so that paths and values in Greek, Cyrillic or CJK show as text,
# not boxes: the TrueType faces through font linking, and the edit's bitmap face (which Wine never
# links) through the script fallback of the edit control.
# Concurrent callers wait for the first one; a prefix prepared by an older version of these steps
# is brought up to date.
#   wine-prefix.sh WINEPREFIX
set -euo pipefail
prefix=$1
version=6  # raise whenever the steps below change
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
# order, as Windows does. The list's fixed-pitch face links to fixed-pitch faces. Tahoma (the
# system's dialogs and message boxes) keeps the links Wine itself writes for it,
# Windows' own list, at each start of its fonts; their first face, MS UI Gothic, no Debian package
# has, so that name stands for WenQuanYi Micro Hei, which holds Greek, Cyrillic and CJK alike. An
# edit control (Edit1, and the dialog's file name) draws through Wine's Uniscribe, which takes the
# characters that its face lacks from a face per script, Han and Kana from SimSun: that name stands
# for WenQuanYi Micro Hei too.
links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
mono='LiberationMono-Regular.ttf,Liberation Mono\0DejaVuSansMono.ttf,DejaVu Sans Mono'
mono+='\0wqy-microhei.ttc,WenQuanYi Micro Hei Mono'
reg_add "$links" /v "Courier New" /t REG_MULTI_SZ /d "$mono"
reg_add "$links" /v "Liberation Mono" /t REG_MULTI_SZ /d "$mono"
for face in "MS UI Gothic" "SimSun"; do
  reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei"
done
/usr/lib/wine/wineserver -w
echo "$version" >"$prefix/.vx-ready"
