#!/usr/bin/env bash
# Times the whole program from its start to the first painted screen, and
# measures its peak memory, on the bundled dictionary through the headless
# host. The first painted screen is there when the script's first line
# runs (the host asks for input only after painting), so the time to the
# first `state` line on standard output bounds it from above. Runs of a
# process that does nothing (/bin/true) are interleaved with the reader's,
# as the yardstick. Peak memory is /usr/bin/time's maximum resident set over
# a run that looks a word up, shows its definition, opens About and quits.
# The shared libraries the loader maps at start are counted too (the
# window's are opened only when a window is asked for). Targets: at most
# 3 times /bin/true to the first screen (median) and at most 8 MiB.
# The reader keeps the glyphs it rendered in a cache file; the runs use one
# of their own (XDG_CACHE_HOME in the work folder), made by an untimed first
# run, as a user's second start would. A first start, with no cache file, is
# timed too (each such run gets an empty cache folder).
#   BUILD=build [BASELINE=OTHER_WORDMERE] bench/shell_startup.sh [RUNS]
# With BASELINE (an earlier build of the program), both are timed in the same
# run, turn about, so that a change is measured before and after side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD/device" "$work/device"
printf 'state\nquit\n' > "$work/start.script"
export XDG_CACHE_HOME="$work/cache"
cat > "$work/use.script" <<'SCRIPT'
clock 1700000000
type divid
tap 100 81
state
tap 58 307
tap 90 283
tap 119 292
quit
SCRIPT

python3 - "$work" "$RUNS" "$BUILD/bin/wordmere" ${BASELINE:+"$BASELINE"} <<'PY'
import statistics, subprocess, sys, time
work, runs, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
import os
first = {p: [] for p in programs}
whole = {p: [] for p in programs}
cold = {p: [] for p in programs}
nothing = []

def start(program, env=None):
    """Milliseconds to the first screen and to the end of one run."""
    begin = time.perf_counter()
    p = subprocess.Popen([program, "--device", work + "/device", "--headless",
                          "--script", work + "/start.script"],
                         stdout=subprocess.PIPE, text=True, env=env)
    p.stdout.readline()
    screen = (time.perf_counter() - begin) * 1000
    p.communicate()
    if p.returncode != 0:
        sys.exit(f"{program} ended with {p.returncode}")
    return screen, (time.perf_counter() - begin) * 1000

for program in programs:
    start(program)  # makes the glyph cache
for i in range(runs):
    begin = time.perf_counter()
    subprocess.run(["/bin/true"])
    nothing.append((time.perf_counter() - begin) * 1000)
    for program in programs:
        screen, end = start(program)
        first[program].append(screen)
        whole[program].append(end)
        empty = dict(os.environ, XDG_CACHE_HOME=f"{work}/cold{len(programs) * i + programs.index(program)}")
        cold[program].append(start(program, empty)[0])
yardstick = statistics.median(nothing)
for program in programs:
    name = "" if len(programs) == 1 else f"  ({program})"
    f, w = first[program], whole[program]
    print(f"start to first painted screen: median {statistics.median(f):.1f} ms "
          f"(min {min(f):.1f}, max {max(f):.1f}) over {runs} runs{name}")
    print(f"start to exit (quit at once):  median {statistics.median(w):.1f} ms{name}")
    print(f"first start, no glyph cache:   median {statistics.median(cold[program]):.1f} ms "
          f"to the first screen{name}")
    print(f"/bin/true, in between:         median {yardstick:.2f} ms; the first screen took "
          f"{statistics.median(f) / yardstick:.1f} times as long; target 3{name}")
PY

libraries=$(LD_TRACE_LOADED_OBJECTS=1 "$BUILD/bin/wordmere" | grep -c '=>' || true)
echo "shared libraries mapped at start: $libraries"

/usr/bin/time -f '%M' -o "$work/rss" "$BUILD/bin/wordmere" --device "$work/device" --headless \
  --script "$work/use.script" > /dev/null
kib=$(cat "$work/rss")
echo "peak memory (look up, definition, About): $((kib / 1024)).$(( (kib % 1024) * 10 / 1024 )) MiB ($kib KiB); target 8 MiB"
