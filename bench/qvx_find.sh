#!/usr/bin/env bash
# Times `qvx find` as a whole process, start to exit, on a generated
# dictionary of 100,000 entries: the median wall time over many starts and
# the peak resident memory (from /usr/bin/time). Targets: under 5 ms and
# under 4 MiB.
#   BUILD=build bench/qvx_find.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$BUILD/bench/make_source" 100000 600 > "$work/source.tsv"
"$BUILD/bin/qvx" build "$work/source.tsv" "$work/dictionary.qvx"

python3 - "$BUILD/bin/qvx" "$work/dictionary.qvx" "$RUNS" <<'PY'
import statistics, subprocess, sys, time
qvx, dictionary, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
words = ["mar", "divi", "an", "zzz", "Tal", "com-", "stock"]
times = []
for k in range(runs):
    start = time.perf_counter()
    subprocess.run([qvx, "find", dictionary, words[k % len(words)]], check=True,
                   stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - start) * 1000)
print(f"qvx find: median {statistics.median(times):.2f} ms over {runs} runs "
      f"(min {min(times):.2f}, max {max(times):.2f})")
PY

peak=0
for word in mar divi an zzz; do
  kib=$(/usr/bin/time -f '%M' "$BUILD/bin/qvx" find "$work/dictionary.qvx" "$word" 2>&1 >/dev/null)
  [ "$kib" -gt "$peak" ] && peak=$kib
done
echo "qvx find: peak resident memory ${peak} KiB"
