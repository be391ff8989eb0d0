#!/usr/bin/env bash
# Builds the ZIP packages a Windows user unpacks and runs: for 64-bit and 32-bit Windows, each
# with Project1.exe, Vantrelix.dll, vantrelix-fields.exe, README.txt and the licence, built
# Release and stripped. They land in build/packages. Safe to run again.
#   scripts/package.sh [win64|win32]...   (both when none is named)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(win64 win32)

echo "== Installing the Debian packages that are missing"
"$root/scripts/install-deps.sh"

for arch in "${architectures[@]}"; do
  case $arch in win64 | win32) ;; *) echo "unknown architecture $arch (win64 or win32)" >&2; exit 2 ;; esac
  echo "== $arch: configuring and building the release (preset release-$arch)"
  cmake --preset "release-$arch" >/dev/null
  cmake --build --preset "release-$arch" -j2
  echo "== $arch: making the ZIP"
  cpack --preset "release-$arch" >/dev/null
done

echo "== Packages in build/packages:"
for arch in "${architectures[@]}"; do
  zip=$(ls -t build/packages/*-"$arch".zip | head -n 1)
  echo "   $zip: $(stat -c %s "$zip") bytes"
  python3 -c 'import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    print(f"      {entry.file_size:>10}  {entry.filename}")' "$zip"
done
