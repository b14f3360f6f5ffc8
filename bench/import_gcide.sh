#!/bin/sh
# Imports Debian's GCIDE and WordNet (dict-gcide, dict-wn) and compares the
# files with dictd's, then times `qvx lookup` on the imported GCIDE:
#   [DICTS="gcide wn"] bench/import_gcide.sh [BUILD [OTHER_QVX [RUNS]]]
# (BUILD defaults to build; DICTS picks the dictionaries, in that order.)
# With OTHER_QVX (another build's qvx, say the one before a change) both
# import each dictionary in turn, RUNS times (default 3), in one run, and
# build the bundled finance dictionary (data/finance) the same way: the
# median time and peak memory of each, their ratio, and whether their files
# are byte for byte the same.
set -eu
build=${1:-build}
other=${2:-}
runs=${3:-3}
qvx=$build/bin/qvx
dictd=/usr/share/dictd
here=$(cd "$(dirname "$0")" && pwd)
finance=$here/../data/finance
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs "$@" once under /usr/bin/time; appends "seconds peak_KiB" to $log.
timed() {
  /usr/bin/time -f "%e %M" -o "$out/time" nice -n 10 "$@" > /dev/null
  cat "$out/time" >> "$log"
}
import() { timed "$1" import dictd "$dictd/$2.index" "$dictd/$2.dict.dz" "$3"; }
# The finance sources in the order the build gives them: the header first.
finance_sources() {
  echo "$finance/header.tsv"
  find "$finance" -maxdepth 1 -name '*.tsv' ! -name header.tsv | LC_ALL=C sort
}
bundled() { timed "$1" build $(finance_sources) "$2"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs STEP (import NAME or bundled) with this build and the other in turn,
# RUNS times, and prints the medians, their ratio and whether the files match.
side_by_side() {
  label=$1 step=$2 name=$3
  : > "$out/this"; : > "$out/that"
  for k in $(seq "$runs"); do
    log=$out/that $step "$other" $name "$out/$label.other.qvx"
    log=$out/this $step "$qvx" $name "$out/$label.qvx"
  done
  for who in this that; do
    t=$(cut -d' ' -f1 < "$out/$who" | median) m=$(cut -d' ' -f2 < "$out/$who" | median)
    echo "$t $m" > "$out/$who.median"
    bin=$([ "$who" = this ] && echo "$qvx" || echo "$other")
    echo "$label: $t s, peak $m KiB ($bin, median of $runs)"
  done
  read -r a _ < "$out/this.median"; read -r b _ < "$out/that.median"
  awk -v a="$a" -v b="$b" -v l="$label" 'BEGIN { if (b > 0) printf "%s: %.2f of the other build'"'"'s time\n", l, a / b }'
  if cmp -s "$out/$label.qvx" "$out/$label.other.qvx"; then
    echo "$label: the two files are byte for byte the same"
  else
    echo "$label: the two files differ"
  fi
}

for name in ${DICTS:-gcide wn}; do
  if [ ! -f "$dictd/$name.index" ]; then
    echo "$name: $dictd/$name.index is not installed"; continue
  fi
  if [ -n "$other" ]; then
    side_by_side "$name" import "$name"
  else
    : > "$out/this"
    for k in $(seq "$runs"); do log=$out/this import "$qvx" "$name" "$out/$name.qvx"; done
    t=$(cut -d' ' -f1 < "$out/this" | median) m=$(cut -d' ' -f2 < "$out/this" | median)
    echo "$name: import $t s, peak $m KiB (median of $runs)"
  fi
  dz=$(stat -c %s "$dictd/$name.dict.dz") ix=$(stat -c %s "$dictd/$name.index")
  echo "$name: qvx $(stat -c %s "$out/$name.qvx") bytes; dictd $((dz + ix)) bytes ($dz data + $ix index)"
done
[ -n "$other" ] && side_by_side finance bundled ""
[ -f "$out/gcide.qvx" ] || exit 0
"$here/import_lookup.sh" "$qvx" "$out/gcide.qvx" bank 300
if [ -x "$build/bench/import_bench" ]; then
  IMPORT_BENCH_DICT=$out/gcide.qvx "$build/bench/import_bench"
fi
