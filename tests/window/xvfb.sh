#!/usr/bin/env bash
# Starts or stops the virtual display that the window tests draw on, and keeps the tests' Wine
# prefix bound to it: its Wine processes are ended on both sides, so Wine's desktop process starts
# anew on this display, and in between its Wine server stays up, so each test starts quickly.
#   xvfb.sh start DISPLAY_NUMBER STATE_FOLDER WINEPREFIX
#   xvfb.sh stop  DISPLAY_NUMBER STATE_FOLDER WINEPREFIX
set -euo pipefail
action=$1 number=$2 state=$3 prefix=$4
pidfile=$state/xvfb-$number.pid
mkdir -p "$state"

scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)

end_wine() {
  if [ -d "$prefix" ]; then bash "$scripts/wine-server.sh" stop "$prefix" >/dev/null; fi
}

stop_display() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$pidfile"
  fi
}

case $action in
  start)
    command -v Xvfb >/dev/null || { echo "Xvfb is missing: run scripts/install-deps.sh" >&2; exit 1; }
    end_wine
    stop_display  # one left over from an interrupted run
    if [ -e "/tmp/.X$number-lock" ]; then
      echo "Display :$number is taken by another X server; reconfigure with another VX_TEST_DISPLAY" >&2
      exit 1
    fi
    # Tall enough for the window at 1.5 times its laid-out size.
    Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp >"$state/xvfb-$number.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        echo "Virtual display :$number is up (pid $(cat "$pidfile"))"
        # The prefix's persistent server, with Wine's services and desktop on this display.
        DISPLAY=":$number" bash "$scripts/wine-server.sh" start "$prefix"
        exit 0
      fi
      sleep 0.1
    done
    echo "Xvfb did not come up on :$number; its log:" >&2
    cat "$state/xvfb-$number.log" >&2
    exit 1
    ;;
  stop)
    end_wine
    stop_display
    echo "Virtual display :$number stopped"
    ;;
  *)
    echo "usage: $0 start|stop DISPLAY_NUMBER STATE_FOLDER WINEPREFIX" >&2
    exit 2
    ;;
esac
