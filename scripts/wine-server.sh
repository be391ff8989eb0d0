#!/usr/bin/env bash
# Keeps one Wine server up for a prefix, so the Windows programs run one after another share it
# instead of each booting Wine (a second or more each). Debian's `wineserver` wrapper passes -p0,
# so a server left to itself ends with its last process; `-p` with no number overrides that and
# keeps the server until `stop`. The server runs in the environment of scripts/wine-env.sh, the
# one that scripts/wine-run.sh gives every test program.
#   wine-server.sh start PREFIX   prepares the prefix, starts the server, checks it is up
#   wine-server.sh check PREFIX   exits 0 when it is up
#   wine-server.sh stop  PREFIX   ends the server and every Wine process of the prefix
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=$1
export VX_WINEPREFIX=$2
. "$here/wine-env.sh"

case $action in
  start)
    "$here/wine-prefix.sh" "$WINEPREFIX"
    if ! vx_wine_server_up; then
      # Detached from this script's output, which CTest reads until every holder has closed it.
      /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    fi
    for _ in $(seq 100); do
      if vx_wine_server_up; then
        # Wine's own services start now, once, with no hold on any test's output.
        /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
        echo "Wine server up for $WINEPREFIX ($(vx_wine_server_name))"
        exit 0
      fi
      sleep 0.1
    done
    echo "wine-server.sh: the Wine server for $WINEPREFIX did not come up" >&2
    exit 1
    ;;
  check)
    vx_wine_server_up
    ;;
  stop)
    if vx_wine_server_up; then
      /usr/lib/wine/wineserver -k 2>/dev/null || true
      /usr/lib/wine/wineserver -w 2>/dev/null || true
    fi
    echo "Wine server stopped for $WINEPREFIX"
    ;;
  *)
    echo "usage: $0 start|check|stop PREFIX" >&2
    exit 2
    ;;
esac
