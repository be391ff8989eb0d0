#!/usr/bin/env bash
# Builds the benchmarks natively, optimised and without sanitizers, and runs them; they print
# their figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
echo "== Checking the Debian packages the build needs"
scripts/install-deps.sh
echo "== Building the benchmarks (build/bench, Release)"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j2 --target report_benchmark
echo "== Field report over catalogues of 1,000 to 100,000 lines"
build/bench/bin/report_benchmark --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
