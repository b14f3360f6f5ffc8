#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed reader
# and tool from there against the installed data:
#   - every file an install promises is there (programs, the device folder,
#     desktop entry, metainfo, icons, manual pages, completions);
#   - the installed wordmere --headless makes the user's device folder from
#     the installed device folder, not the build's;
#   - the installed qvx looks a word up in the installed dictionary.
#   install_test.sh BUILD_FOLDER
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/wordmere-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

prefix=/usr
root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
usr="$root$prefix"
finance="$usr/share/wordmere/device/Program Files/Quarnel/Wordmere/Finance"
for f in bin/wordmere bin/qvx share/wordmere/device/registry.txt \
         "share/wordmere/device/Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx" \
         share/applications/org.wordmere.Wordmere.desktop \
         share/metainfo/org.wordmere.Wordmere.metainfo.xml \
         share/man/man1/wordmere.1 share/man/man1/qvx.1 \
         share/bash-completion/completions/wordmere share/bash-completion/completions/qvx; do
  [ -e "$usr/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/wordmere.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
  else
    # PNG signature, then IHDR: width and height, 8 bits, colour type 6 (RGBA).
    header=$(od -An -tx1 -j16 -N10 "$icon" | tr -d ' \n')
    want=$(printf '%08x%08x0806' "$size" "$size")
    [ "$header" = "$want" ] || fail "${size}x${size} icon: IHDR $header, wanted $want"
  fi
done
ls "$finance/pr_img/"*.bmp >/dev/null 2>&1 || fail "no pronunciation pictures installed"
for own in fn_history fn_default.mwl; do
  [ ! -e "$finance/$own" ] || fail "a run's $own was installed"
done
[ "$failed" -eq 0 ] || exit 1

# The installed dictionary is made older than the build's: the user's copy
# takes its source's time, which tells which folder it came from.
touch -d '2001-02-03 04:05:06' "$finance/Kestrel_Finance.qvx"
home="$work/home"
mkdir -p "$home"
cat >"$work/first.script" <<'SCRIPT'
state
quit
SCRIPT
if ! env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
    "$usr/bin/wordmere" --headless --script "$work/first.script" >"$work/run.out" 2>&1; then
  cat "$work/run.out"
  fail "the installed wordmere --headless failed"
fi
user_copy="$home/data/wordmere/device/Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx"
if [ ! -f "$user_copy" ]; then
  fail "the installed reader made no user device folder with the dictionary"
elif [ "$(stat -c %Y "$user_copy")" != "$(stat -c %Y "$finance/Kestrel_Finance.qvx")" ]; then
  fail "the user's dictionary came from elsewhere than the installed device folder"
fi
grep -q '"visiblePage":"lookup"' "$work/run.out" ||
  fail "the installed reader printed no state: $(cat "$work/run.out")"

word=$("$usr/bin/qvx" headword "$finance/Kestrel_Finance.qvx" 0) || fail "qvx headword"
if ! "$usr/bin/qvx" lookup "$finance/Kestrel_Finance.qvx" "$word" >"$work/lookup.out" 2>&1; then
  cat "$work/lookup.out"
  fail "the installed qvx lookup '$word' failed"
fi
[ "$(head -n 1 "$work/lookup.out")" = "$word" ] ||
  fail "qvx lookup printed $(head -n 1 "$work/lookup.out"), not the headword $word"

"$usr/bin/wordmere" --help | grep -q "$prefix/share/wordmere/device" ||
  fail "the installed reader's help names another bundled folder"

if [ "$failed" -eq 0 ]; then echo "ok: installed into DESTDIR, reader and tool run from there"; fi
exit "$failed"
