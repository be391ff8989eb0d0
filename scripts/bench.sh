#!/usr/bin/env bash
# Builds the benchmarks, optimised and without sanitizers, and runs them; they print their figures
# and are not tests. Usage: scripts/bench.sh [report|analysis|ffprobe|exiftool|depth|collection|window]...
# (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(report analysis ffprobe exiftool depth collection window)

echo "== Checking the Debian packages the benchmarks need"
scripts/install-deps.sh
echo "== Configuring the native benchmark build (build/bench, Release at -O2, as the packages are)"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null

for part in "${parts[@]}"; do
  case $part in
    report)
      echo "== Building and running: field report over catalogues of 1,000 to 100,000 lines"
      cmake --build build/bench -j2 --target report_benchmark
      build/bench/bin/report_benchmark --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
      ;;
    analysis)
      echo "== Building and running: analysis time and bytes read per fixture, small against 2 GB files"
      cmake --build build/bench -j2 --target analysis_benchmark
      build/bench/bin/analysis_benchmark
      ;;
    ffprobe)
      echo "== Companion against ffprobe, whole process"
      bench/compare-ffprobe.sh
      ;;
    exiftool)
      echo "== Companion against exiftool on images with metadata: whole process, bytes read"
      bench/compare-exiftool.sh
      ;;
    depth)
      echo "== Depth: the further facts ffprobe and exiftool give that our reports show"
      cmake --build build/bench -j2 --target vantrelix-fields Vantrelix
      bench/compare-depth.py --build build/bench
      ;;
    collection)
      echo "== Companion against exiftool and ffprobe on a tree of 10,000 files, -j 1, 2 and all"
      bench/collection.sh
      ;;
    window)
      echo "== Building the win64 window benchmark (build/win64)"
      cmake --preset win64 >/dev/null
      cmake --build build/win64 -j2 --target window_report_benchmark
      echo "== Running it under wine64 on a virtual display"
      tests/window/run-benchmark.sh build/win64
      ;;
    *) echo "unknown benchmark '$part': report, analysis, ffprobe, exiftool, depth, collection or window" >&2; exit 2 ;;
  esac
done
