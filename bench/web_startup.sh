#!/usr/bin/env bash
# Times the web reader (`wordmere --web`) from its start to its first
# screen in a page, and measures its peak memory, on the bundled dictionary.
# The first screen is there when a client that connects as soon as the
# reader listens has the whole first frame: the client waits for the line
# the reader prints once it listens ("... is on http://127.0.0.1:PORT/"),
# then at once opens the page's socket (GET /socket, a WebSocket) and asks
# GET /state on a second connection, and the time to the last byte of the
# first binary message (the whole screen, QOI) is the figure; the time to
# the /state answer (given by the message loop once it waits for input, so
# after the first paint) is printed beside it. Runs of a process that does
# nothing (/bin/true) are interleaved with the reader's, as the yardstick.
# Each run gets a port of its own (--port), ends with SIGTERM once the
# client has closed, and is waited for. Peak memory is /usr/bin/time's
# maximum resident set over a run whose page looks a word up, shows its
# definition, opens About and then ends the reader. Targets: at most 3
# times /bin/true to the first screen (median) and at most 8 MiB.
# The runs keep their glyph cache in the work folder (XDG_CACHE_HOME), made
# by an untimed first run, as a user's second start would; a first start,
# with an empty cache folder, is timed too.
#   BUILD=build [BASELINE=OTHER_WORDMERE] bench/web_startup.sh [RUNS]
# With BASELINE (an earlier build of the program), both are timed in the same
# run, turn about, so that a change is measured before and after side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${1:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD/device" "$work/device"
export XDG_CACHE_HOME="$work/cache"

python3 - "$work" "$RUNS" "$BUILD/bin/wordmere" ${BASELINE:+"$BASELINE"} <<'PY'
import base64, os, re, signal, socket, statistics, struct, subprocess, sys, time

work, runs, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
LISTENING = re.compile(rb"http://127\.0\.0\.1:(\d+)/")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Page:
    """The page's socket, spoken as a browser speaks it (masked frames)."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /socket HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                           f"Origin: http://127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           f"Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.data = b""
        while b"\r\n\r\n" not in self.data:
            self.more()
        head, self.data = self.data.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            sys.exit(f"the socket was refused: {head[:80]!r}")

    def more(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise EOFError("the reader closed the socket")
        self.data += chunk

    def take(self, n):
        while len(self.data) < n:
            self.more()
        out, self.data = self.data[:n], self.data[n:]
        return out

    def message(self):
        """(opcode, payload) of the next whole message from the reader."""
        first, second = self.take(2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", self.take(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self.take(8))[0]
        return first & 0x0F, self.take(length)

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        head = bytes([0x81])
        n = len(payload)
        head += bytes([0x80 | n]) if n < 126 else bytes([0xFE]) + struct.pack(">H", n)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def close(self):
        self.sock.close()


def state(port):
    """The body of GET /state."""
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(f"GET /state HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n".encode())
        data = b""
        while chunk := s.recv(1 << 16):
            data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    if b" 200 " not in head.split(b"\r\n", 1)[0]:
        sys.exit(f"GET /state failed: {head[:80]!r}")
    return body


def launch(command, env=None):
    """The process and the port it says it listens on."""
    p = subprocess.Popen(command, stdout=subprocess.PIPE, env=env)
    line = p.stdout.readline()
    m = LISTENING.search(line)
    if not m:
        p.kill()
        sys.exit(f"{command[0]} did not say where it listens: {line!r}")
    return p, int(m.group(1))


def end(p, program, pid=None):
    """Ends the reader (pid, when p is what runs it) as SIGTERM does."""
    os.kill(pid or p.pid, signal.SIGTERM)
    p.communicate()
    if p.returncode != 0:
        sys.exit(f"{program} ended with {p.returncode}")


def one(program, env=None):
    """Milliseconds to the first frame and to the /state answer."""
    begin = time.perf_counter()
    p, port = launch([program, "--device", work + "/device", "--web", "--port", str(free_port())], env)
    # Both asked at once: the socket's upgrade, then /state on its own connection.
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(f"GET /state HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n".encode())
        page = Page(port)
        kind, frame = page.message()
        screen = (time.perf_counter() - begin) * 1000
        data = b""
        while chunk := s.recv(1 << 16):
            data += chunk
        answered = (time.perf_counter() - begin) * 1000
    if not data.startswith(b"HTTP/1.1 200"):
        sys.exit(f"GET /state failed: {data[:80]!r}")
    if kind != 2 or struct.unpack("<HHHH", frame[4:12]) != (0, 0, 240, 320):
        sys.exit(f"the first message is not the whole screen ({kind}, {frame[:12]!r})")
    page.close()
    end(p, program)
    return screen, answered


first = {p: [] for p in programs}
asked = {p: [] for p in programs}
cold = {p: [] for p in programs}
nothing = []
for program in programs:
    one(program)  # makes the glyph cache
for i in range(runs):
    begin = time.perf_counter()
    subprocess.run(["/bin/true"])
    nothing.append((time.perf_counter() - begin) * 1000)
    for program in programs:
        screen, answered = one(program)
        first[program].append(screen)
        asked[program].append(answered)
        empty = dict(os.environ, XDG_CACHE_HOME=f"{work}/cold{len(programs) * i + programs.index(program)}")
        cold[program].append(one(program, empty)[0])
yardstick = statistics.median(nothing)
for program in programs:
    name = "" if len(programs) == 1 else f"  ({program})"
    f, a = first[program], asked[program]
    print(f"start to the first frame in a page: median {statistics.median(f):.1f} ms "
          f"(min {min(f):.1f}, max {max(f):.1f}) over {runs} runs{name}")
    print(f"start to the first /state answer:   median {statistics.median(a):.1f} ms{name}")
    print(f"first start, no glyph cache:        median {statistics.median(cold[program]):.1f} ms "
          f"to the first frame{name}")
    print(f"/bin/true, in between:              median {yardstick:.2f} ms; the first frame took "
          f"{statistics.median(f) / yardstick:.1f} times as long; target 3{name}")

# Peak memory: a page that looks a word up, shows its definition, opens
# About, and the reader ended by SIGTERM.
program = programs[0]
p, port = launch(["/usr/bin/time", "-f", "%M", "-o", work + "/rss", program, "--device",
                  work + "/device", "--web", "--port", str(free_port())])
page = Page(port)
page.message()
batches = [
    "\n".join(f"char {ord(c)}" for c in "divid"),
    "down 100 81\nup 100 81",
    "down 58 307\nup 58 307",
    "down 90 283\nup 90 283",
    "down 119 292\nup 119 292",
]
for number, batch in enumerate(batches, 1):
    page.send(batch)
    # Frames until one tells that this batch was handled.
    while True:
        kind, message = page.message()
        if kind == 2 and struct.unpack("<I", message[:4])[0] >= number:
            break
    if number == 4:
        about = state(port)  # About is open
page.close()
with open(f"/proc/{p.pid}/task/{p.pid}/children") as f:
    reader = int(f.read().split()[0])
end(p, program, reader)
with open(work + "/rss") as f:
    kib = int(f.read())
print(f"peak memory (look up, definition, About): {kib / 1024:.1f} MiB ({kib} KiB); target 8 MiB")
if b'"modal":"About' not in about:
    sys.exit(f"About did not open: {about[:200]!r}")
PY

libraries=$(LD_TRACE_LOADED_OBJECTS=1 "$BUILD/bin/wordmere" | grep -c '=>' || true)
echo "shared libraries mapped at start: $libraries"
