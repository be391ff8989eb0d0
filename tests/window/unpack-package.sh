#!/usr/bin/env bash
# Makes the build tree's ZIP package (or takes the one VX_PACKAGE_ZIP names, such as the release
# build's) and unpacks it into a fresh folder, as a user would, for the package's window test.
#   unpack-package.sh BUILD_DIR TARGET_FOLDER
set -euo pipefail
build=$1 target=$2
work=$target.work
rm -rf "$target" "$work"
mkdir -p "$work"
zip=${VX_PACKAGE_ZIP:-}
if [ -z "$zip" ]; then
  cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
  zip=$(ls "$work"/*.zip)
fi
mkdir -p "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
# The archive holds one folder, named after the package.
top=$(ls "$work/unzipped")
[ "$(echo "$top" | wc -l)" -eq 1 ] || { echo "the package must hold one folder, not: $top" >&2; exit 1; }
mv "$work/unzipped/$top" "$target"
echo "Unpacked $(basename "$zip") into $target:"
ls -l "$target"
