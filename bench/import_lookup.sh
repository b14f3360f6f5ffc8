#!/bin/sh
# Whole-process timings of `qvx lookup` on an imported dictionary, beside a
# process that does nothing, measured in one run and interleaved:
#   bench/import_lookup.sh QVX DICT.qvx [WORD] [RUNS]
# Prints the median wall time of each, their ratio, the peak memory of one
# lookup, and the time a word of 1,000 looked up from stdin in one process.
set -eu
qvx=$1 dict=$2 word=${3:-bank} runs=${4:-300}
words=$(mktemp) times=$(mktemp)
trap 'rm -f "$words" "$times"' EXIT
"$qvx" headwords "$dict" | awk 'NR % 199 == 0' | head -n 1000 > "$words"

python3 - "$qvx" "$dict" "$word" "$runs" "$words" <<'PY'
import os, subprocess, sys, time, statistics
qvx, d, word, runs, words = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
devnull = os.open(os.devnull, os.O_WRONLY)
def once(argv, stdin=None):
    t = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1)] + ([(os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0)] if stdin else []))
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - t
true, look = [], []
for _ in range(runs):
    true.append(once(["/bin/true"]))
    look.append(once([qvx, "lookup", d, word]))
mt, ml = statistics.median(true), statistics.median(look)
print(f"/bin/true        median {mt/1000:8.1f} us")
print(f"qvx lookup {word:6s} median {ml/1000:8.1f} us   ratio {ml/mt:.2f}")
n = sum(1 for _ in open(words))
batch = sorted(once([qvx, "lookup", d, "-"], stdin=words) for _ in range(21))
empty = sorted(once([qvx, "lookup", d, "-"], stdin="/dev/null") for _ in range(21))
per = (statistics.median(batch) - statistics.median(empty)) / n
print(f"{n} words from stdin: median {statistics.median(batch)/1000:.0f} us a process, {per/1000:.1f} us a word")
PY
/usr/bin/time -f "peak memory of one lookup: %M KiB" "$qvx" lookup "$dict" "$word" > /dev/null
