#!/usr/bin/env bash
# Builds the viewer (Project1.exe) and the stand-in analysis library (Vantrelix.dll) for 64-bit
# Windows, side by side in one folder, and starts the viewer under wine64. Safe to run again.
# Files named on its command line are handed to the viewer, which reports each in turn at once.
#   run.sh [FILE...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

echo "== Step 1 of 3: installing the Debian packages that are missing"
"$root/scripts/install-deps.sh"

echo "== Step 2 of 3: building Project1.exe and Vantrelix.dll (preset win64)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target Project1 Vantrelix
bin=$root/build/win64/bin
echo "   $bin/Project1.exe"
echo "   $bin/Vantrelix.dll (beside it, where the viewer looks for it)"

echo "== Step 3 of 3: starting the viewer under wine64"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: DISPLAY is not set, so there is nowhere to show the window." >&2
  echo "Run this from a graphical session, or start a virtual one first, e.g.:" >&2
  echo "  Xvfb :99 -screen 0 1920x1200x24 & DISPLAY=:99 $0" >&2
  exit 1
fi
if ! xdpyinfo >/dev/null 2>&1; then
  echo "No display: the X display $DISPLAY does not answer." >&2
  exit 1
fi
# Under Wine, drive Z: is the host's root: each file goes by its absolute Windows name, as
# Explorer's "Open with" would give it.
files=()
for file in "$@"; do
  absolute=$(realpath -m -- "$file")
  files+=("Z:${absolute//\//\\}")
done
echo "   on display $DISPLAY; close the window to end the program"
exec "$root/scripts/wine-run.sh" "$bin/Project1.exe" "${files[@]}"
