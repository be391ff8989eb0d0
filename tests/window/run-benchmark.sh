#!/usr/bin/env bash
# Runs the main window's report benchmark under wine64 on a virtual display of its own.
#   tests/window/run-benchmark.sh [BUILD_FOLDER]   (default: build/win64, built beforehand)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
program=$build/window-bench/window_report_benchmark.exe
[ -f "$program" ] || { echo "Build the target window_report_benchmark in $build first" >&2; exit 1; }

export VX_WINEPREFIX=$build/wineprefix-window
state=$build/tests/window/bench-display
number=$(( 600 + $$ % 300 ))
bash "$root/tests/window/xvfb.sh" start "$number" "$state" "$VX_WINEPREFIX"
trap 'bash "$root/tests/window/xvfb.sh" stop "$number" "$state" "$VX_WINEPREFIX" >/dev/null' EXIT
DISPLAY=:$number "$root/scripts/wine-run.sh" "$program"
