#!/bin/sh
# Whole-process timings of `qvx lookup` on an imported dictionary, beside a
# process that does nothing, measured in one run and interleaved:
#   [BASELINE=OTHER_QVX] bench/import_lookup.sh QVX DICT.qvx [WORD] [RUNS]
# Prints the median wall time of each, their ratio, the peak memory of one
# lookup, and the time a word of 1,000 looked up from stdin in one process.
# With BASELINE (an earlier build of qvx), both are timed in the same run,
# turn about, so that a change is measured before and after side by side.
set -eu
qvx=$1 dict=$2 word=${3:-bank} runs=${4:-300}
words=$(mktemp) times=$(mktemp)
trap 'rm -f "$words" "$times"' EXIT
"$qvx" headwords "$dict" | awk 'NR % 199 == 0' | head -n 1000 > "$words"

python3 - "$word" "$runs" "$words" "$dict" "$qvx" ${BASELINE:+"$BASELINE"} <<'PY'
import os, subprocess, sys, time, statistics
word, runs, words, d = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
programs = sys.argv[5:]
devnull = os.open(os.devnull, os.O_WRONLY)
def once(argv, stdin=None):
    t = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1)] + ([(os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0)] if stdin else []))
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - t
true, look = [], {p: [] for p in programs}
for _ in range(runs):
    true.append(once(["/bin/true"]))
    for p in programs:
        look[p].append(once([p, "lookup", d, word]))
mt = statistics.median(true)
print(f"/bin/true        median {mt/1000:8.1f} us")
n = sum(1 for _ in open(words))
for p in programs:
    ml = statistics.median(look[p])
    name = "" if len(programs) == 1 else f"  ({p})"
    print(f"qvx lookup {word:6s} median {ml/1000:8.1f} us   ratio {ml/mt:.2f}{name}")
batch, empty = {p: [] for p in programs}, {p: [] for p in programs}
for _ in range(21):
    for p in programs:
        batch[p].append(once([p, "lookup", d, "-"], stdin=words))
        empty[p].append(once([p, "lookup", d, "-"], stdin="/dev/null"))
per = {p: (statistics.median(batch[p]),
           (statistics.median(batch[p]) - statistics.median(empty[p])) / n) for p in programs}
for p in programs:
    name = "" if len(programs) == 1 else f"  ({p})"
    print(f"{n} words from stdin: median {per[p][0]/1000:.0f} us a process, {per[p][1]/1000:.1f} us a word{name}")
PY
for q in "$qvx" ${BASELINE:+"$BASELINE"}; do
  /usr/bin/time -f "peak memory of one lookup: %M KiB ($q)" "$q" lookup "$dict" "$word" > /dev/null
done
