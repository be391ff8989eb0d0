#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's own prefix (never ~/.wine), preparing it on
# first use. Used as CTest's emulator for the win64 build and by the run script.
# With VX_WINE_PERSISTENT=1 (set on every Windows test) the prefix's persistent server must be up:
# without it, the program would boot a Wine of its own, seconds each time, so it fails instead.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
"$here/wine-prefix.sh" "$WINEPREFIX"
if [ "${VX_WINE_PERSISTENT:-}" = 1 ] && ! vx_wine_server_up; then
  echo "wine-run.sh: no Wine server is running for $WINEPREFIX; the test run's persistent server" \
    "(scripts/wine-server.sh) has gone away" >&2
  exit 125
fi
exec /usr/lib/wine/wine64 "$@"
