#!/usr/bin/env bash
# Runs the console companion and `exiftool -n` on the same images, whole process: median wall time
# (hyperfine) and the bytes each reads from the image itself (strace: read, pread64 and preadv calls
# on the image's descriptor, from its open to its close). It prints figures; it is not a test.
# Needs hyperfine, strace and exiftool (libimage-exiftool-perl).
# Usage: bench/compare-exiftool.sh [FILE...]   (default: the metadata fixtures, one per format)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VX_BENCH_BUILD_DIR:-build/bench}
runs=${VX_BENCH_RUNS:-20}

for tool in hyperfine strace exiftool; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

echo "== Building the companion ($build, Release, no sanitizers)"
# Release at -O2, as the packages and scripts/bench.sh build it (GCC 12 at -O3 stops on false
# -Wrestrict errors).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" > /dev/null
cmake --build "$build" -j2 --target vantrelix-fields Vantrelix > /dev/null
companion="$build/bin/vantrelix-fields"

fixtures=analysis/tests/fixtures/images
if [ $# -gt 0 ]; then
  files=("$@")
else
  files=()
  for f in jpeg-meta-le.jpg tiff-meta.tif png-meta.png webp-meta.webp jxl-container-exif.jxl \
           pgm-raw16.pgm ../heif/exif.heic ../heif/icc.heic ../heif/display-p3.avif; do
    files+=("$fixtures/$f")
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/bytes-read.sh
source "$root/bench/bytes-read.sh"

printf '%-26s %10s %10s %8s %12s %12s %10s\n' "file" "ours (ms)" "exiftool" "speedup" "ours bytes" "exiftool B" "file B"
i=0
for f in "${files[@]}"; do
  i=$((i + 1))
  hyperfine -N --warmup 3 --runs "$runs" --style none --export-json "$work/$i.json" \
    "$companion $f" "exiftool -n $f" > /dev/null 2>&1
  ours_bytes=$(bytes_read "$f" "$companion" "$f")
  their_bytes=$(bytes_read "$f" exiftool -n "$f")
  python3 - "$work/$i.json" "$f" "$ours_bytes" "$their_bytes" "$(stat -c %s "$f")" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, theirs = (r["median"] * 1000 for r in results)
name = sys.argv[2].split("/")[-1]
print(f"{name:<26} {ours:10.2f} {theirs:10.2f} {theirs / ours:7.1f}x {sys.argv[3]:>12} {sys.argv[4]:>12} {sys.argv[5]:>10}")
PY
done
