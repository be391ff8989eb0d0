#!/usr/bin/env bash
# CTest's emulator for the window tests: runs a Windows program under wine64 in the window tests'
# own Wine prefix, on their virtual display once it is up (listing the tests needs no display).
#   wine-gui.sh DISPLAY_NUMBER WINEPREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
number=$1 prefix=$2
shift 2
export VX_WINEPREFIX=$prefix
if [ -e "/tmp/.X11-unix/X$number" ]; then
  export DISPLAY=":$number"
else
  unset DISPLAY
fi
exec "$here/../../scripts/wine-run.sh" "$@"
