#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's own prefix (never ~/.wine), preparing it on
# first use. Used as CTest's emulator for the win64 build and by the run script.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${VX_WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
"$here/wine-prefix.sh" "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
