#!/bin/sh
# Imports Debian's GCIDE and WordNet (dict-gcide, dict-wn) and compares the
# files with dictd's, then times `qvx lookup` on the imported GCIDE:
#   bench/import_gcide.sh [BUILD [OTHER_QVX [RUNS]]]   (BUILD defaults to build)
# With OTHER_QVX (another build's qvx, say the one before a change) both
# import each dictionary in turn, RUNS times (default 3), in one run: the
# median time and peak memory of each, and whether their files are equal.
set -eu
build=${1:-build}
other=${2:-}
runs=${3:-3}
qvx=$build/bin/qvx
dictd=/usr/share/dictd
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Imports NAME with QVX into FILE RUNS times; prints "median_s peak_KiB".
import() {
  name=$1 bin=$2 file=$3
  for k in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$out/time" nice -n 10 "$bin" import dictd \
      "$dictd/$name.index" "$dictd/$name.dict.dz" "$file" > /dev/null
    cat "$out/time"
  done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in gcide wn; do
  if [ ! -f "$dictd/$name.index" ]; then
    echo "$name: $dictd/$name.index is not installed"; continue
  fi
  if [ -n "$other" ]; then
    : > "$out/this" ; : > "$out/that"
    for k in $(seq "$runs"); do
      runs=1 import "$name" "$other" "$out/$name.other.qvx" >> "$out/that"
      runs=1 import "$name" "$qvx" "$out/$name.qvx" >> "$out/this"
    done
    for who in this that; do
      t=$(cut -d' ' -f1 < "$out/$who" | median) m=$(cut -d' ' -f2 < "$out/$who" | median)
      label=$([ "$who" = this ] && echo "$qvx" || echo "$other")
      echo "$name: import $t s, peak $m KiB ($label, median of $runs)"
    done
    if cmp -s "$out/$name.qvx" "$out/$name.other.qvx"; then
      echo "$name: the two files are byte for byte the same"
    else
      echo "$name: the two files differ"
    fi
  else
    import "$name" "$qvx" "$out/$name.qvx" | tail -1 | awk -v n="$name" '{ print n ": import " $1 " s, peak " $2 " KiB" }'
  fi
  dz=$(stat -c %s "$dictd/$name.dict.dz") ix=$(stat -c %s "$dictd/$name.index")
  echo "$name: qvx $(stat -c %s "$out/$name.qvx") bytes; dictd $((dz + ix)) bytes ($dz data + $ix index)"
done
[ -f "$out/gcide.qvx" ] || exit 0
"$(dirname "$0")/import_lookup.sh" "$qvx" "$out/gcide.qvx" bank 300
if [ -x "$build/bench/import_bench" ]; then
  IMPORT_BENCH_DICT=$out/gcide.qvx "$build/bench/import_bench"
fi
