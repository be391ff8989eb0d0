#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", Debian's clang 16) and runs each for a short,
# fixed-seed time, seeded with every test fixture and regression input, in a temporary corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 15] [target name filter, default all]
# VX_FUZZ_JOBS targets run at once (default 2, one per core).
# Crashing or hanging inputs are kept in $VX_FUZZ_ARTIFACTS (default build/fuzz-artifacts); add
# each one to analysis/fuzz/regressions/ once it is fixed. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
filter=${2:-}
build=${VX_FUZZ_BUILD_DIR:-build/fuzz}
artifacts=${VX_FUZZ_ARTIFACTS:-build/fuzz-artifacts}

cmake --preset fuzz -B "$build" > /dev/null
cmake --build "$build" --target vx_fuzz_targets -j"${VX_BUILD_JOBS:-$(nproc)}"
mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)

jobs=${VX_FUZZ_JOBS:-2}

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

# Runs one target; its log and a one-line summary land in the temporary folder.
fuzz_one() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$corpus/$name"
  # Seeds: the fixtures and the regressions (read, never written); new inputs go to the temp dir.
  if "$target" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
      "$corpus/$name" analysis/tests/fixtures analysis/fuzz/regressions \
      > "$corpus/$name.log" 2>&1; then
    : > "$corpus/$name.ok"
  fi
}

# One program serves every target, by the name it is started under: a link per target, named
# fuzz_<id>, from the list the library's own registry gives.
links="$build/bin/targets"
mkdir -p "$links"
targets=()
while read -r id; do
  name="fuzz_$id"
  [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
  ln -sf ../fuzz_target "$links/$name"
  targets+=("$links/$name")
done < <("$build/bin/fuzz_target" --list-targets)
echo "== ${#targets[@]} targets, $seconds s each, $jobs at a time"

# Up to $jobs targets at once, one per core; the reports follow in the targets' order.
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ -f "$corpus/$name.ok" ]; then
    printf '== %s: ' "$name"
  else
    failed+=("$name")
    echo "== $name failed:"
    tail -n 40 "$corpus/$name.log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$corpus/$name.log" \
    | sed 's/^stat:://; s/: */=/' | tr '\n' ' '
  echo
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "== Fuzz targets that failed: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "== All fuzz targets ran clean."
