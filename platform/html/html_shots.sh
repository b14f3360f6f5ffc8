#!/bin/sh
# Screenshots of three entries of the bundled dictionary in the HTML viewer
# control, at zoom levels 1 and 3 (the large level with the large
# pronunciation pictures, as the reader shows them).
#
#   platform/html/html_shots.sh BUILD OUT
#
# BUILD is a build folder holding bin/qvx, bin/html_shots, the dictionary
# Kestrel_Finance.qvx and the device folder device/; the pages and the PNG
# files go to OUT.
set -eu
build=$1
out=$2
qvx=$build/bin/qvx
shots=${HTML_SHOTS:-$build/bin/html_shots}
dict=$build/Kestrel_Finance.qvx
folder='\Program Files\Quarnel\Wordmere\Finance'
mkdir -p "$out"
for word in "algorithmic trading" "exchange-traded fund" "insider trading"; do
  found=$("$qvx" find "$dict" "$word")
  index=${found%% *}
  name=$(echo "$word" | tr ' ' '_')
  "$qvx" page "$dict" "$index" --image-folder "$folder" > "$out/$name.html"
  "$qvx" page "$dict" "$index" --image-folder "$folder" --large > "$out/$name-large.html"
done
"$shots" --device "$build/device" --out "$out" --zoom 1 \
  "$out/algorithmic_trading.html" "$out/exchange-traded_fund.html" "$out/insider_trading.html"
"$shots" --device "$build/device" --out "$out" --zoom 3 \
  "$out/algorithmic_trading-large.html" "$out/exchange-traded_fund-large.html" \
  "$out/insider_trading-large.html"
