#!/usr/bin/env bash
# Runs the console companion and `ffprobe -v error -show_format -show_streams` on the same files,
# whole process, side by side: median wall time (hyperfine) and peak resident memory
# (/usr/bin/time), per file and in total. It prints figures; it is not a test.
# Usage: bench/compare-ffprobe.sh [FILE...]   (default: one fixture per format)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VX_BENCH_BUILD_DIR:-build/bench}
runs=${VX_BENCH_RUNS:-30}

for tool in hyperfine ffprobe strace /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

echo "== Building the companion ($build, Release, no sanitizers)"
# Release at -O2, as the packages and scripts/bench.sh build it (GCC 12 at -O3 stops on false
# -Wrestrict errors).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" > /dev/null
cmake --build "$build" -j2 --target vantrelix-fields Vantrelix > /dev/null
companion="$build/bin/vantrelix-fields"

fixtures=analysis/tests/fixtures
if [ $# -gt 0 ]; then
  files=("$@")
else
  files=()
  for f in isomedia/avc-aac-faststart.mp4 matroska/h264-aac-opus-srt.mkv avi/mjpeg-pcm.avi \
           mpegts/mpeg2-mp2.ts mpegps/dvd-ac3-lpcm.vob flv/h264-aac.flv asf/wmv2-wmav2.wmv \
           elementary/aac-lc.aac elementary/stereo.ac3 elementary/stereo.dts elementary/avc.h264 \
           audio/cbr-noxing.mp3 audio/tags.flac audio/vorbis.ogg \
           audio/pcm16-stereo-info.wav images/png-rgb8.png images/jpeg-420.jpg; do
    [ -f "$fixtures/$f" ] && files+=("$fixtures/$f")
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/bytes-read.sh
source "$root/bench/bytes-read.sh"

# Peak resident set in KiB: the largest of a few runs.
peak() {
  local most=0 kb
  for _ in 1 2 3 4 5; do
    kb=$(/usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1)
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo "$most"
}

printf '%-34s %10s %10s %8s %10s %10s %10s %10s %10s\n' "file" "ours (ms)" "ffprobe" "speedup" \
  "ours KiB" "ffprobe" "ours B" "ffprobe B" "file B"
i=0
for f in "${files[@]}"; do
  i=$((i + 1))
  hyperfine -N --warmup 3 --runs "$runs" --style none --export-json "$work/$i.json" \
    "$companion $f" "ffprobe -v error -show_format -show_streams $f" > /dev/null 2>&1
  ours_kb=$(peak "$companion" "$f")
  theirs_kb=$(peak ffprobe -v error -show_format -show_streams "$f")
  ours_bytes=$(bytes_read "$f" "$companion" "$f")
  theirs_bytes=$(bytes_read "$f" ffprobe -v error -show_format -show_streams "$f")
  python3 - "$work/$i.json" "$f" "$ours_kb" "$theirs_kb" "$ours_bytes" "$theirs_bytes" "$(stat -c %s "$f")" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, theirs = (r["median"] * 1000 for r in results)
name = sys.argv[2].split("fixtures/")[-1].split("/")[-1]
print(f"{name:<34} {ours:10.2f} {theirs:10.2f} {theirs / ours:7.1f}x " +
      " ".join(f"{value:>10}" for value in sys.argv[3:8]))
PY
done

echo
echo "== All ${#files[@]} files: the companion in one process against ffprobe once per file"
hyperfine -N --warmup 2 --runs 10 --style none --export-json "$work/all.json" \
  "$companion ${files[*]}" > /dev/null 2>&1
python3 - "$work" "${#files[@]}" <<'PY'
import json, sys, glob
work, count = sys.argv[1], int(sys.argv[2])
theirs = sum(json.load(open(f"{work}/{i}.json"))["results"][1]["median"] for i in range(1, count + 1))
ours_each = sum(json.load(open(f"{work}/{i}.json"))["results"][0]["median"] for i in range(1, count + 1))
ours_all = json.load(open(f"{work}/all.json"))["results"][0]["median"]
print(f"ffprobe, sum of medians:          {theirs * 1000:9.2f} ms")
print(f"companion, sum of medians:        {ours_each * 1000:9.2f} ms ({theirs / ours_each:.1f}x faster)")
print(f"companion, all files in one run:  {ours_all * 1000:9.2f} ms ({theirs / ours_all:.1f}x faster)")
PY
