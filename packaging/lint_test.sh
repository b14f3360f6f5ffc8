#!/usr/bin/env bash
# The files an install gives the desktop, checked by the desktop's own
# validators: the desktop entry, the AppStream metainfo, and the manual
# pages as man shows them (any warning fails).
#   lint_test.sh PACKAGING_SOURCE_FOLDER
set -uo pipefail
here=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for tool in desktop-file-validate appstreamcli man groff; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup test installs it)"
done
[ "$failed" -eq 0 ] || exit 1

out=$(desktop-file-validate "$here/org.wordmere.Wordmere.desktop" 2>&1)
[ -z "$out" ] || fail "desktop-file-validate: $out"

out=$(appstreamcli validate --no-net "$here/org.wordmere.Wordmere.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"

for page in wordmere.1 qvx.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$here/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
  warnings=$(groff -ww -z -man "$here/$page" 2>&1)
  [ -z "$warnings" ] || fail "groff -ww $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$here/$page" 2>/dev/null)
  grep -q "^NAME" <<<"$text" || fail "$page shows no NAME section"
done

for completion in wordmere qvx; do
  bash -n "$here/completion/$completion" || fail "completion/$completion is not valid bash"
done

if [ "$failed" -eq 0 ]; then echo "ok: desktop entry, metainfo, manual pages, completions"; fi
exit "$failed"
