// Keystroke to pixels in the web page: the time from a key's `keydown` in
// the page to the first draw on the canvas that shows what the key changed,
// read with performance.now() inside the page, over many keys typed slowly
// (one key, its picture, a pause of --gap ms), fast (a key every --fast ms,
// not waiting for pictures) and in bursts (keys as fast as the browser is
// driven, about one a millisecond: faster than anyone types).
//
//   node bench/web_latency.js --program build/bin/wordmere --device build/device
//                             [--keys 120] [--gap 100] [--fast 30] [--headed 1]
//   node bench/web_latency.js --program build/bin/web_demo --mode demo
//
// The reader is started with --web on a free port and the search field
// takes the keys: a word typed, then erased, again and again, so that every
// key changes the screen. A page that tags its frames with the input they
// answer (window.wordmereKeyLatencies) is read for its own figures; the
// canvas's drawImage and putImageData are timed as well, so a page without
// that works too (for a fast burst the draw after a key may then belong to
// an earlier key, which flatters the figure).
"use strict";
const path = require("path");
const modules = path.join(__dirname, "..", "tests", "web", "node_modules");
const { chromium } = require(path.join(modules, "playwright-core"));
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");

function Arguments() {
  const args = { mode: "wordmere", keys: "120", gap: "100", fast: "30", headed: "0" };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
  if (!args.program) throw new Error("usage: web_latency.js --program PATH [--device DIR]");
  return args;
}

function FreePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

function Quantile(sorted, q) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function Summary(name, values) {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  return `${name}: n=${v.length} median ${Quantile(v, 0.5).toFixed(2)} ms, ` +
         `p90 ${Quantile(v, 0.9).toFixed(2)} ms, max ${v[v.length - 1].toFixed(2)} ms`;
}

// Timestamps of keydowns and canvas draws, taken in the page.
function Hooks() {
  window.__bench = { keys: [], draws: [], sends: [], arrivals: [] };
  if (window.WebSocket) {
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      window.__bench.sends.push(performance.now());
      return send.call(this, data);
    };
    const Native = WebSocket;
    window.WebSocket = function (...a) {
      const ws = new Native(...a);
      ws.addEventListener("message", (m) => {
        if (typeof m.data !== "string") {
          window.__bench.arrivals.push(performance.now());
          (window.__bench.sizes = window.__bench.sizes || []).push(m.data.byteLength);
        }
      });
      return ws;
    };
    window.WebSocket.prototype = Native.prototype;
    window.WebSocket.OPEN = Native.OPEN;
  }
  window.addEventListener("keydown", () => window.__bench.keys.push(performance.now()), true);
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ["drawImage", "putImageData"]) {
    const original = proto[name];
    proto[name] = function (...a) {
      const start = performance.now();
      const r = original.apply(this, a);
      const end = performance.now();
      window.__bench.draws.push(end);
      (window.__bench.drawing = window.__bench.drawing || []).push(end - start);
      return r;
    };
  }
}

// The first draw at or after each key's keydown, minus the keydown.
function FirstDraws(keys, draws) {
  const out = [];
  let j = 0;
  for (const k of keys) {
    while (j < draws.length && draws[j] < k) ++j;
    if (j < draws.length) out.push(draws[j] - k);
  }
  return out;
}

// The keys of one round: a word typed and erased again.
const kRound = ["b", "o", "n", "d", "Backspace", "Backspace", "Backspace", "Backspace"];

async function Main() {
  const args = Arguments();
  const keys = Number(args.keys);
  const port = await FreePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "wordmere-latency-"));
  let programArgs = ["--port", String(port)];
  if (args.mode === "wordmere") {
    const device = path.join(home, "device");
    fs.cpSync(args.device, device, { recursive: true });
    programArgs = ["--web", "--port", String(port), "--device", device];
  }
  const env = Object.assign({}, process.env, { XDG_DATA_HOME: path.join(home, "data") });
  const child = spawn(args.program, programArgs, { env, stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve) => child.stdout.on("data", (d) => { if (/http:/.test(d)) resolve(); }));
  const headed = args.headed === "1";
  const browser = await chromium.launchPersistentContext(path.join(home, "profile"), {
    executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: !headed,
    args: [...(headed ? [] : ["--headless"]), "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
    viewport: { width: 600, height: 760 },
  });
  try {
    const page = browser.pages()[0] || await browser.newPage();
    await page.addInitScript(Hooks);
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.waitForFunction(() => window.wordmereFrames > 0);
    if (args.mode === "wordmere") {
      // The search field of the Lookup page.
      const box = await page.locator("#screen").boundingBox();
      const s = box.width / 240;
      await page.mouse.click(box.x + 90.5 * s, box.y + 60.5 * s);
    }
    await page.waitForTimeout(500);
    const Reset = () => page.evaluate(() => {
      window.__bench.keys = []; window.__bench.draws = [];
      window.__bench.sends = []; window.__bench.arrivals = []; window.__bench.drawing = [];
      window.__bench.sizes = [];
      if (window.wordmereKeyLatencies) window.wordmereKeyLatencies.length = 0;
    });
    const Read = () => page.evaluate(() => ({
      keys: window.__bench.keys, draws: window.__bench.draws,
      sends: window.__bench.sends, arrivals: window.__bench.arrivals,
      drawing: window.__bench.drawing || [], sizes: window.__bench.sizes || [],
      own: window.wordmereKeyLatencies ? window.wordmereKeyLatencies.slice() : null,
    }));

    // Slowly: a key, its picture, a pause.
    await Reset();
    const slow = [];
    for (let i = 0; i < keys; ++i) {
      const before = await page.evaluate(() => window.__bench.draws.length);
      await page.keyboard.press(kRound[i % kRound.length]);
      await page.waitForFunction((n) => window.__bench.draws.length > n, before, { timeout: 5000 });
      await page.waitForTimeout(Number(args.gap));
    }
    const slowRun = await Read();
    slow.push(...FirstDraws(slowRun.keys, slowRun.draws));

    // Fast: a key every --fast ms, whatever the pictures do.
    await Reset();
    for (let i = 0; i < keys; ++i) {
      const start = Date.now();
      await page.keyboard.press(kRound[i % kRound.length]);
      const rest = Number(args.fast) - (Date.now() - start);
      if (rest > 0) await page.waitForTimeout(rest);
    }
    await page.waitForTimeout(500);
    const fastRun = await Read();
    const fast = FirstDraws(fastRun.keys, fastRun.draws);

    // Bursts: a round at a time, no waiting between keys.
    await Reset();
    for (let i = 0; i < keys; i += kRound.length) {
      for (const k of kRound) await page.keyboard.press(k);
      await page.waitForTimeout(150);
    }
    await page.waitForTimeout(500);
    const burstRun = await Read();
    const burst = FirstDraws(burstRun.keys, burstRun.draws);

    console.log("keydown to the first canvas draw after it (performance.now() in the page):");
    console.log("  " + Summary("slow ", slow));
    console.log("  " + Summary("fast ", fast));
    console.log("  " + Summary("slow and fast", slow.concat(fast)));
    console.log("  " + Summary("burst", burst));
    if (slowRun.sends.length > 0) {
      // Where a slow key's time goes: to its message sent, to the answer
      // arriving, to the answer drawn.
      const toSend = FirstDraws(slowRun.keys, slowRun.sends);
      const sent = slowRun.keys.map((k) => slowRun.sends.find((t) => t >= k));
      const toArrival = FirstDraws(sent.filter((t) => t !== undefined), slowRun.arrivals);
      const arrived = sent.map((t) => slowRun.arrivals.find((a) => a >= t));
      const toDraw = FirstDraws(arrived.filter((t) => t !== undefined), slowRun.draws);
      console.log("stages of a slow key:");
      console.log("  " + Summary("keydown to send", toSend));
      console.log("  " + Summary("send to answer ", toArrival));
      console.log("  " + Summary("answer to draw ", toDraw));
      console.log("  " + Summary("of which drawing", slowRun.drawing));
      const sizes = slowRun.sizes.slice().sort((a, b) => a - b);
      console.log(`  frame messages: median ${Quantile(sizes, 0.5)} bytes, largest ${sizes[sizes.length - 1]}`);
    }
    if (slowRun.own) {
      console.log("keydown to the first draw of the frame that answers it (the page's own tags):");
      console.log("  " + Summary("slow ", slowRun.own));
      console.log("  " + Summary("fast ", fastRun.own));
      console.log("  " + Summary("slow and fast", slowRun.own.concat(fastRun.own)));
      console.log("  " + Summary("burst", burstRun.own));
    }
  } finally {
    await browser.close();
    child.kill("SIGTERM");
    await new Promise((r) => child.once("exit", r));
    fs.rmSync(home, { recursive: true, force: true });
  }
}

Main().catch((e) => { console.error(e); process.exit(1); });
