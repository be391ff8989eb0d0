#!/usr/bin/env bash
# Builds everything (native, win64, win32), fuzzes each parser briefly, and runs every test: the
# native ones under AddressSanitizer and UBSan, the Windows ones under wine64. Ends with CTest's
# summary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

step() { printf '\n== %s\n' "$*"; }

step "Checking the Debian packages the build and tests need"
scripts/install-deps.sh

for preset in native win64 win32; do
  step "Configuring and building the $preset preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
done

step "Fuzzing every parser for a short, fixed-seed time"
scripts/fuzz.sh "${VX_FUZZ_SECONDS:-10}"

# One CTest run over both runnable builds, so one summary counts every test. The Wine tests
# are marked to run one at a time.
all=build/all-tests
mkdir -p "$all"
cat >"$all/CTestTestfile.cmake" <<CTEST
subdirs("$root/build/native" "$root/build/win64")
CTEST

step "Preparing the Wine prefix"
export WINEPREFIX="$root/build/wineprefix"
scripts/wine-prefix.sh "$WINEPREFIX"
# A Wine server kept up between test programs saves seconds per test; it leaves by itself
# once idle, and is stopped when this script ends.
(/usr/lib/wine/wineserver -p30 >/dev/null 2>&1 &)
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT

step "Running the tests (native under sanitizers, Windows under wine64)"
cd "$all"
# A failed test is run once more: now and then a Wine program dies at start-up, before any test
# code runs, with no output. A test that fails twice fails the run, and the first failure's
# output stays in the log.
ctest -j2 --output-on-failure --timeout 900 --repeat until-pass:2
