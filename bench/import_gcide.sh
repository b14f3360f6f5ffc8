#!/bin/sh
# Imports Debian's GCIDE and WordNet (dict-gcide, dict-wn) and compares the
# files with dictd's, then times `qvx lookup` on the imported GCIDE:
#   bench/import_gcide.sh [BUILD]        (BUILD defaults to build)
set -eu
build=${1:-build}
qvx=$build/bin/qvx
dictd=/usr/share/dictd
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for name in gcide wn; do
  if [ ! -f "$dictd/$name.index" ]; then
    echo "$name: $dictd/$name.index is not installed"; continue
  fi
  /usr/bin/time -f "$name: import %e s, peak %M KiB" \
    nice -n 10 "$qvx" import dictd "$dictd/$name.index" "$dictd/$name.dict.dz" "$out/$name.qvx" | tail -1
  dz=$(stat -c %s "$dictd/$name.dict.dz") ix=$(stat -c %s "$dictd/$name.index")
  echo "$name: qvx $(stat -c %s "$out/$name.qvx") bytes; dictd $((dz + ix)) bytes ($dz data + $ix index)"
done
[ -f "$out/gcide.qvx" ] || exit 0
"$(dirname "$0")/import_lookup.sh" "$qvx" "$out/gcide.qvx" bank 300
if [ -x "$build/bench/import_bench" ]; then
  IMPORT_BENCH_DICT=$out/gcide.qvx "$build/bench/import_bench"
fi
