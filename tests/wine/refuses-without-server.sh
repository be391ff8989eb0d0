#!/usr/bin/env bash
# The emulator a Windows test runs under refuses to start a program when the run's persistent
# Wine server is not up (VX_WINE_PERSISTENT=1), with status 125 and a message, instead of booting a
# Wine of its own. The prefix here is a fresh, prepared-looking folder that no server serves.
#   refuses-without-server.sh SCRIPTS_DIR WORK_DIR
set -euo pipefail
scripts=$1 work=$2
prefix=$work/prefix-without-server
rm -rf "$prefix"
mkdir -p "$prefix"
# Marked as prepared with the version the preparing script writes, so that it is left as it is.
sed -n 's/^version=\([0-9]*\).*/\1/p' "$scripts/wine-prefix.sh" >"$prefix/.vx-ready"

status=0
VX_WINEPREFIX=$prefix VX_WINE_PERSISTENT=1 bash "$scripts/wine-run.sh" cmd /c exit \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
fail() { echo "FAILED: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
[ "$status" -eq 125 ] || fail "exit status $status, expected 125"
grep -q "no Wine server is running for $prefix" "$work/err.txt" || fail "no message naming the prefix"
[ ! -s "$work/out.txt" ] || fail "the program ran: $(cat "$work/out.txt")"
# No server came up for that prefix either.
VX_WINEPREFIX=$prefix bash "$scripts/wine-server.sh" check "$prefix" && fail "a server was started"
echo "wine-run.sh refused with status 125 and said why"
