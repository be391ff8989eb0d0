#!/usr/bin/env bash
# Builds everything (native, win64, and the 32-bit release), checks the format, fuzzes each parser briefly, and runs
# every test: the native ones under AddressSanitizer and UBSan, the Windows ones under wine64, each
# Windows test program as one test, all sharing one persistent Wine server. Ends with CTest's
# summary. A failed test fails the run: nothing is retried.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

step() { printf '\n== %s\n' "$*"; }

step "Checking the Debian packages the build and tests need"
scripts/install-deps.sh

step "Checking the format of every C++ source (clang-format)"
scripts/format.sh --check

step "Checking that no folder of analysis/ includes a folder that includes it back"
scripts/check-include-cycles.py

# The 32-bit Windows programs cannot run here: their check is the release build that ships,
# compiled and linked with every warning an error.
# One compile job per core (VX_BUILD_JOBS sets another number).
jobs=${VX_BUILD_JOBS:-$(nproc)}
for preset in native win64 release-win32; do
  step "Configuring and building the $preset preset ($jobs jobs)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

step "Fuzzing every parser for a short, fixed-seed time"
scripts/fuzz.sh "${VX_FUZZ_SECONDS:-1}"

# One CTest run over both runnable builds, so one summary counts every test.
all=build/all-tests
mkdir -p "$all"
cat >"$all/CTestTestfile.cmake" <<CTEST
subdirs("$root/build/native" "$root/build/win64")
CTEST

# The Windows tests start their Wine servers (and the window tests their display) as CTest
# fixtures and stop them at the end; an interrupted or failed run stops them here as well.
# It keeps the run's exit status: nothing in it may fail the script.
stop_wine() {
  local prefix pidfile
  for prefix in "$root/build/wineprefix" "$root/build/win64/wineprefix-window"; do
    if [ -d "$prefix" ]; then bash "$root/scripts/wine-server.sh" stop "$prefix" >/dev/null 2>&1 || true; fi
  done
  for pidfile in "$root"/build/win64/tests/window/display/xvfb-*.pid; do
    if [ -f "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; rm -f "$pidfile"; fi
  done
}
trap stop_wine EXIT
trap 'exit 130' INT TERM

step "Running the tests (native under sanitizers, Windows under wine64)"
cd "$all"
ctest -j2 --output-on-failure --timeout 900
