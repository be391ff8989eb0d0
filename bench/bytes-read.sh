# Sourced by the whole-process comparisons. bytes_read FILE COMMAND... prints the bytes COMMAND
# reads from FILE itself (strace: read, pread64 and preadv calls on the descriptors opened on it,
# each from its open to its close). Needs strace and a directory in $work for the trace.
bytes_read() {
  local file=$1
  shift
  strace -f -qq -e trace=openat,read,pread64,preadv,preadv2,close -o "$work/trace" "$@" > /dev/null 2>&1 || true
  python3 - "$work/trace" "$(realpath "$file")" "$file" <<'PY'
import re, sys
trace, absolute, given = sys.argv[1:4]
open_fds, total = set(), 0
for line in open(trace):
    m = re.search(r'openat\([^,]+, "([^"]+)".* = (\d+)$', line)
    if m and m.group(1) in (absolute, given):
        open_fds.add(m.group(2))
        continue
    m = re.search(r'(read|pread64|preadv2?)\((\d+),.* = (\d+)$', line)
    if m and m.group(2) in open_fds:
        total += int(m.group(3))
        continue
    m = re.search(r'close\((\d+)\)', line)
    if m:
        open_fds.discard(m.group(1))
print(total)
PY
}
