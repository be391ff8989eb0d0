#!/usr/bin/env bash
# Whole collections: the companion against exiftool and ffprobe on a tree of fixtures copied into
# nested folders (some named in Greek and Japanese), whole process, page cache warm. It prints
# files per second, peak memory (GNU time's maximum resident set) and the ratios; it is not a test.
# Needs GNU time, exiftool (libimage-exiftool-perl) and ffprobe (ffmpeg).
# Usage: bench/collection.sh [FILES]   (default 10000: the tree holds at least that many)
# VX_BENCH_JOBS: the -j values to measure (default "1 2 N", N the number of processors);
# VX_BENCH_FFPROBE_SAMPLE: files of the tree ffprobe runs on, one process each (default 300);
# VX_BENCH_COMPANION: a companion built elsewhere to measure instead of building one here;
# VX_BENCH_TREE: where the tree is made (default a folder in /tmp, removed at the end);
# VX_BENCH_COLD=1 also measures the companion after dropping the page cache (needs root; it slows
# everything else on the machine for a while).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VX_BENCH_BUILD_DIR:-build/bench}
wanted=${1:-10000}
cores=$(nproc)
jobs_list=${VX_BENCH_JOBS:-"1 2 $cores"}
sample=${VX_BENCH_FFPROBE_SAMPLE:-300}

for tool in /usr/bin/time exiftool ffprobe; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

if [ -n "${VX_BENCH_COMPANION:-}" ]; then
  companion=$(realpath "$VX_BENCH_COMPANION")  # one built elsewhere, its library beside it
else
  echo "== Building the companion ($build, Release at -O2, no sanitizers)"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" > /dev/null
  cmake --build "$build" -j2 --target vantrelix-fields Vantrelix > /dev/null
  companion="$root/$build/bin/vantrelix-fields"
fi

work=$(mktemp -d /tmp/vx-collection-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=${VX_BENCH_TREE:-$work/tree}

# The fixtures, copied set after set (one copy of the whole folder each) until the tree holds at
# least `wanted` files; every third set's folders are named in Greek, every third in Japanese,
# and each set keeps the fixtures' own folders.
echo "== Making a tree of at least $wanted files in $tree"
per_set=$(find analysis/tests/fixtures -type f ! -name '*.sh' ! -name '*.py' | wc -l)
set_names=("set" "σύνολο" "集合")
inner_names=("part" "μέρος" "部分")
count=0
set_number=0
while [ "$count" -lt "$wanted" ]; do
  kind=$((set_number % 3))
  set_dir="$tree/${set_names[$kind]}-$((set_number / 10))/${inner_names[$kind]}-$set_number"
  mkdir -p "$set_dir"
  cp -r analysis/tests/fixtures/. "$set_dir"
  find "$set_dir" \( -name '*.sh' -o -name '*.py' \) -delete
  count=$((count + per_set))
  set_number=$((set_number + 1))
done
echo "   $count files, $(du -sh "$tree" | cut -f1), $(find "$tree" -type d | wc -l) folders"
# A subtree of about a tenth, for memory against the number of files.
small="$tree/${set_names[0]}-0"
small_count=$(find "$small" -type f | wc -l)

echo "== Load before measuring: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $cores processors"
find "$tree" -type f -exec cat {} + > /dev/null  # warm the page cache

# Runs the command under GNU time; prints "seconds peak-KiB" on one line.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" > "$work/out" 2> "$work/err" || true
  tail -n 1 "$work/time"
}

declare -A seconds memory
row() {  # label files seconds KiB
  awk -v l="$1" -v n="$2" -v s="$3" -v m="$4" \
    'BEGIN { printf "%-44s %7d files %8.2f s %9.0f files/s %8.1f MiB\n", l, n, s, (s > 0 ? n / s : 0), m / 1024 }'
}

echo "== Measuring (warm page cache)"
for j in $jobs_list; do
  read -r s m < <(measure "$companion" -r --output=json --no-progress -j "$j" "$tree")
  reported=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1], encoding="utf-8"))))' "$work/out")
  seconds[j$j]=$s
  memory[j$j]=$m
  row "vantrelix-fields -r --output=json -j $j" "$count" "$s" "$m"
  echo "   ($reported files in the JSON, $(wc -l < "$work/err") lines on standard error)"
  read -r s m < <(measure "$companion" -r --output=json --no-progress -j "$j" "$small")
  row "  the same on a subtree" "$small_count" "$s" "$m"
done

read -r s m < <(measure exiftool -r -json -n -q -q "$tree")
seconds[exiftool]=$s
memory[exiftool]=$m
row "exiftool -r -json -n" "$count" "$s" "$m"

mapfile -t sampled < <(find "$tree" -type f | sort | awk -v n="$count" -v k="$sample" 'NR % int(n / k) == 0' | head -n "$sample")
printf '%s\n' "${sampled[@]}" > "$work/sample"
cat > "$work/ffprobe-loop.sh" <<'LOOP'
while IFS= read -r f; do ffprobe -v error -of json -show_format -show_streams "$f" || true; done < "$1"
LOOP
read -r s m < <(measure bash "$work/ffprobe-loop.sh" "$work/sample")
seconds[ffprobe]=$s
memory[ffprobe]=$m
row "ffprobe loop (one process a file)" "${#sampled[@]}" "$s" "$m"

if [ "${VX_BENCH_COLD:-0}" = 1 ]; then
  for j in $jobs_list; do
    sync
    echo 3 > /proc/sys/vm/drop_caches
    read -r s m < <(measure "$companion" -r --output=json --no-progress -j "$j" "$tree")
    row "cold cache: vantrelix-fields -j $j" "$count" "$s" "$m"
  done
fi

echo "== Ratios (time per file)"
last=$(echo "$jobs_list" | awk '{ print $NF }')
awk -v n="$count" -v k="${#sampled[@]}" -v j1="${seconds[j1]:-0}" -v j2="${seconds[j2]:-0}" \
    -v jn="${seconds[j$last]}" -v last="$last" -v ex="${seconds[exiftool]}" -v ff="${seconds[ffprobe]}" 'BEGIN {
  if (j1 > 0 && j2 > 0) printf "-j 2 against -j 1: %.2fx faster\n", j1 / j2
  if (j1 > 0) printf "-j %s against -j 1: %.2fx faster\n", last, j1 / jn
  if (j1 > 0) printf "ours (-j 1) / exiftool: %.4f\n", j1 / ex
  printf "ours (-j %s) / exiftool: %.4f\n", last, jn / ex
  if (j1 > 0) printf "ours (-j 1) / ffprobe, per file: %.5f\n", (j1 / n) / (ff / k)
  printf "ours (-j %s) / ffprobe, per file: %.5f\n", last, (jn / n) / (ff / k)
}'
echo "== Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
