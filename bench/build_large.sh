#!/usr/bin/env bash
# Times `qvx build` on a generated source the size of a real dictionary:
# 200,000 entries and about 175 MB. Targets: under a minute and under 1 GiB.
#   BUILD=build bench/build_large.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$BUILD/bench/make_source" 200000 870 > "$work/source.tsv"
echo "source: $(wc -l < "$work/source.tsv") lines, $(stat -c %s "$work/source.tsv") bytes"
/usr/bin/time -f 'qvx build: %e s wall, %U s user, peak resident memory %M KiB' \
  "$BUILD/bin/qvx" build "$work/source.tsv" "$work/large.qvx"
echo "dictionary: $(stat -c %s "$work/large.qvx") bytes"
"$BUILD/bin/qvx" info "$work/large.qvx" | grep -E '^(count|headwords-per-block|definitions-per-block):'
