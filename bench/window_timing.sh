#!/usr/bin/env bash
# The reader's desktop window timed from outside on a virtual X display of
# its own (Xvfb, 1024 x 768, no window manager), with build/bench/window_timing:
#  - start to the first painted frame and the peak memory then (median of
#    RUNS starts); targets 80 ms and 32 MiB;
#  - key press (an XTest key event) to the window's changed pixels (Damage),
#    over KEYS keys typed into the search field, a letter and BackSpace in
#    turn; target at most 3 ms median;
#  - processor time over 10 s left alone afterwards; target about 0.
#   BUILD=build bench/window_timing.sh [RUNS] [KEYS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-20}
KEYS=${2:-100}
timing=$BUILD/bench/window_timing
reader=$BUILD/bin/wordmere
for tool in Xvfb "$timing" "$reader"; do
  command -v "$tool" > /dev/null || { echo "window_timing.sh: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$BUILD/device" "$work/device"

exec 3> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset > /dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/displayfd")
unset WAYLAND_DISPLAY

for _ in $(seq "$RUNS"); do
  "$timing" -- "$reader" --window --device "$work/device" >> "$work/starts"
done
# The search field at screen point (90, 60), at the window's default scale 2.
"$timing" --keys "$KEYS" --click 181 121 --idle 10 -- "$reader" --window --device "$work/device" \
  > "$work/keys"

python3 - "$work/starts" "$work/keys" <<'PY'
import statistics, sys
def figures(path):
    out = {}
    for line in open(path):
        name, value = line.split()
        out.setdefault(name, []).append(float(value))
    return out
starts, keys = figures(sys.argv[1]), figures(sys.argv[2])
ms, kib = starts["first-frame-ms"], starts["first-frame-kib"]
print(f"start to first painted frame: median {statistics.median(ms):.1f} ms "
      f"(min {min(ms):.1f}, max {max(ms):.1f}) over {len(ms)} runs; target 80 ms")
print(f"peak memory at the first frame: median {statistics.median(kib) / 1024:.1f} MiB; "
      f"target 32 MiB")
k = sorted(keys["key-ms"])
print(f"key to changed pixels: median {statistics.median(k):.2f} ms, "
      f"90th percentile {k[int(len(k) * 0.9)]:.2f}, max {k[-1]:.2f} over {len(k)} keys; "
      f"target 3 ms")
print(f"processor time over 10 s idle: {keys['idle-cpu-ms'][0]:.0f} ms; "
      f"peak memory of that run {keys['peak-kib'][0] / 1024:.1f} MiB")
PY
