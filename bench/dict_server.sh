#!/bin/sh
# `qvx serve` beside Debian's dictd on the same dictionaries (dict-gcide and
# dict-wn, imported with `qvx import dictd`): DEFINE and MATCH (lev, the
# default strategy of both) at 1, 16 and 64 concurrent clients, one connection
# a request as the dict client makes them. Prints requests a second and p50 /
# p99 latency for each.
#   bench/dict_server.sh [BUILD] [SECONDS]     (build, 3 s a run)
# DICTS=folder reuses gcide.qvx and wn.qvx imported there before.
set -eu
build=${1:-build} seconds=${2:-3}
qvx=$build/bin/qvx load=$build/bench/dict_load src=/usr/share/dictd
command -v dictd >/dev/null || { echo "dictd is not installed"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"  # dictd reads its config after giving up root
dicts=${DICTS:-$work}
server= daemon=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

for name in gcide wn; do
  [ -f "$dicts/$name.qvx" ] || "$qvx" import dictd "$src/$name.index" "$src/$name.dict.dz" "$dicts/$name.qvx" >/dev/null
  # Words that both servers hold: every 37th plain headword.
  "$qvx" headwords "$dicts/$name.qvx" | grep -E '^[a-z]+$' | awk 'NR % 37 == 0' | head -n 3000 > "$work/$name.words"
done

port=$(free_port)
"$qvx" serve "$dicts/gcide.qvx" "$dicts/wn.qvx" --port "$port" > "$work/serve.out" &
server=$!
dport=$(free_port)
cat > "$work/dictd.conf" <<CONF
global { listen_to 127.0.0.1 }
database gcide { data "$src/gcide.dict.dz" index "$src/gcide.index" }
database wn { data "$src/wn.dict.dz" index "$src/wn.index" }
CONF
dictd -c "$work/dictd.conf" -p "$dport" --limit 1000 -d nodetach -f 2>"$work/dictd.err" &
daemon=$!
for _ in $(seq 50); do
  grep -q listening "$work/serve.out" 2>/dev/null && dict -h 127.0.0.1 -p "$dport" -D >/dev/null 2>&1 && break
  sleep 0.2
done
dict -h 127.0.0.1 -p "$dport" -D >/dev/null 2>&1 || { echo "dictd did not start:"; cat "$work/dictd.err"; exit 1; }

printf '%-6s %-7s %7s  %-60s %s\n' db command clients "qvx serve" dictd
for name in wn gcide; do
  for command in "DEFINE $name %s" "MATCH $name lev %s"; do
    for clients in 1 16 64; do
      ours=$("$load" "$port" "$clients" "$seconds" "$work/$name.words" "$command")
      theirs=$("$load" "$dport" "$clients" "$seconds" "$work/$name.words" "$command")
      printf '%-6s %-7s %7s  %-60s %s\n' "$name" "${command%% *}" "$clients" "$ours" "$theirs"
    done
  done
done
