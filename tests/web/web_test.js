// Drives the web host's page in the system's chromium: starts the program
// under the web host on a free port, loads the page, types and taps, checks
// the program's state and the canvas pixels, and writes screenshots.
//
//   node web_test.js --program PATH --mode demo|wordmere --shots DIR
//                    [--demo PATH] [--device DIR]
//
// Exits 0 when every check passed, 1 with a message otherwise.
"use strict";
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (e) {
  console.error("web_test.js: playwright-core is missing: run `npm install` in tests/web " +
                "(scripts/setup does it)");
  process.exit(1);
}
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

function Arguments() {
  const args = { mode: "demo", shots: "." };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, "")] = argv[i + 1];
  if (!args.program) throw new Error("usage: web_test.js --program PATH [--mode M] [--shots DIR]");
  return args;
}

// A port nothing listens on now.
function FreePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
  });
}

// $CHROMIUM when set, else chromium (or chromium-browser) on PATH.
function Chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  let found = "";
  try {
    found = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
      .toString().trim();
  } catch (e) {}
  if (!found) throw new Error("no chromium on PATH (install Debian's chromium, or set CHROMIUM)");
  return found;
}

// Starts the program and resolves with its address once it prints it.
function StartProgram(program, programArgs, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, programArgs, { env, stdio: ["ignore", "pipe", "pipe"] });
    let out = "", err = "";
    const timer = setTimeout(() => reject(new Error("no address after 20 s: " + out + err)), 20000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) { clearTimeout(timer); resolve({ child, address: m[0], errors: () => err }); }
    });
    child.stderr.on("data", (d) => { err += d; });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`program ended with ${code} before serving: ${out}${err}`));
    });
  });
}

function Check(condition, message) {
  if (!condition) throw new Error("check failed: " + message);
  console.log("ok: " + message);
}

async function State(address) {
  const res = await fetch(address + "state");
  if (res.status !== 200) throw new Error("GET /state answered " + res.status);
  return res.json();
}

// Waits until predicate(state) holds, up to ms.
async function WaitState(address, predicate, ms, what) {
  const end = Date.now() + ms;
  let last = null;
  while (Date.now() < end) {
    last = await State(address);
    if (predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// Waits until the page has sent its input and drawn every frame sent since.
async function Settle(page) {
  await page.waitForFunction(() => window.wordmereInputIdle());
  let frames = -1;
  for (;;) {
    await page.waitForTimeout(250);
    const now = await page.evaluate(() => window.wordmereFrames);
    if (now === frames) return;
    frames = now;
  }
}

// The canvas pixel at a screen point, as [r, g, b].
function Pixel(page, x, y) {
  return page.evaluate(([px, py]) => {
    const d = document.getElementById("screen").getContext("2d").getImageData(px, py, 1, 1).data;
    return [d[0], d[1], d[2]];
  }, [x, y]);
}

// Taps the canvas at a screen point.
async function Tap(page, x, y) {
  const box = await page.locator("#screen").boundingBox();
  const scale = box.width / 240;
  await page.mouse.click(box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale);
}

// The canvas and the box it takes on the page, in CSS pixels.
function CanvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height,
             scale: window.wordmereScale, crisp: window.wordmereCrisp,
             ratio: window.devicePixelRatio, innerWidth, innerHeight };
  });
}

// The screen takes the largest size that fits the window: whole device
// pixels when a whole scale fills it well, else a smooth fraction of them;
// it follows the window's size and its device pixel ratio (zoom).
async function FitScenario(page, shots) {
  const cdp = await page.context().newCDPSession(page);
  async function Emulate(width, height, ratio) {
    if (ratio === 1) {
      await page.setViewportSize({ width, height });
    } else {
      await cdp.send("Emulation.setDeviceMetricsOverride",
                     { width, height, deviceScaleFactor: ratio, mobile: false });
    }
    await page.waitForFunction(([w, r]) => window.innerWidth === w && window.devicePixelRatio === r &&
                               document.getElementById("screen").getBoundingClientRect().width > 0,
                               [width, ratio]);
    await page.waitForTimeout(100);
    return CanvasBox(page);
  }
  function Fits(b) {
    return b.x >= 0 && b.y >= 0 && b.x + b.width <= b.innerWidth + 0.5 &&
           b.y + b.height <= b.innerHeight + 0.5;
  }
  // A common laptop: twice the device fits beside the bar.
  const laptop = await Emulate(1366, 657, 1);
  await page.screenshot({ path: path.join(shots, "web_laptop.png") });
  Check(laptop.crisp && laptop.scale === 2 && laptop.width === 480 && laptop.height === 640 &&
        Fits(laptop), "at 1366 x 657 the screen is 480 x 640, crisp, in the window " +
        JSON.stringify(laptop));
  // A small window: no whole scale fills it well; a fraction does, smoothly.
  const small = await Emulate(800, 500, 1);
  await page.screenshot({ path: path.join(shots, "web_small.png") });
  Check(!small.crisp && small.height > 470 && small.height <= 500 &&
        Math.abs(small.width * 320 - small.height * 240) < 320 && Fits(small),
        "at 800 x 500 the screen fills the height at a fractional scale " + JSON.stringify(small));
  // Twice the device pixels (a high-density display, or the browser's zoom
  // at 200 %): the same room on the page, twice the pixels, still crisp.
  const dense = await Emulate(1366, 657, 2);
  Check(dense.crisp && dense.scale === 4 && dense.width === 480 && Fits(dense),
        "at device pixel ratio 2 the screen is 960 x 1280 device pixels, crisp " +
        JSON.stringify(dense));
  const zoomed = await Emulate(683, 328, 2);  // 200 % zoom of the laptop's window
  Check(zoomed.width < laptop.width && Fits(zoomed),
        "zoomed in, the screen is re-fitted to the smaller page " + JSON.stringify(zoomed));
  const tall = await Emulate(600, 760, 1);
  Check(tall.ratio === 1 && tall.width === 480 && Fits(tall),
        "at 600 x 760 the screen is 480 x 640 again " + JSON.stringify(tall));
  await cdp.detach();
  // Ending the emulation gives the page the browser's own window once more,
  // whatever its size: the fit follows it.
  let back = await CanvasBox(page);
  for (let i = 0; i < 40 && !(back.ratio === 1 && Fits(back)); ++i) {
    await page.waitForTimeout(50);
    back = await CanvasBox(page);
  }
  Check(back.ratio === 1 && Fits(back),
        "the window back from the emulation shows the screen within it " + JSON.stringify(back));
}

// The canvas shows exactly the screen the program presented.
async function SameAsScreen(page, address) {
  return page.evaluate(async (url) => {
    const blob = await (await fetch(url + "screen.png")).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const cx = c.getContext("2d");
    cx.drawImage(bitmap, 0, 0);
    const want = cx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const have = document.getElementById("screen").getContext("2d")
      .getImageData(0, 0, bitmap.width, bitmap.height).data;
    for (let i = 0; i < want.length; ++i) if (want[i] !== have[i]) return false;
    return true;
  }, address);
}

// Keystroke to pixels, as the page measures it: keydown to the first draw
// of a frame that shows the key handled, typed slowly and fast.
async function LatencyScenario(page, address, mode) {
  // The field that takes the keys: the search field, or the demo's edit.
  if (mode === "wordmere") await Tap(page, 90, 60);
  else await Tap(page, 100, 26 + 38);
  await page.evaluate(() => { window.wordmereKeyLatencies.length = 0; });
  const round = ["b", "o", "n", "d", "Backspace", "Backspace", "Backspace", "Backspace"];
  for (let i = 0; i < 64; ++i) {
    const before = await page.evaluate(() => window.wordmereKeyLatencies.length);
    await page.keyboard.press(round[i % round.length]);
    await page.waitForFunction((n) => window.wordmereKeyLatencies.length > n, before);
    await page.waitForTimeout(30);
  }
  for (let i = 0; i < 64; ++i) await page.keyboard.press(round[i % round.length], { delay: 0 });
  await Settle(page);
  const times = await page.evaluate(() => window.wordmereKeyLatencies.slice());
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const p90 = times[Math.floor(times.length * 0.9)];
  console.log(`latency: keydown to the first draw that shows it, ${times.length} keys: ` +
              `median ${median.toFixed(2)} ms, p90 ${p90.toFixed(2)} ms`);
  Check(times.length >= 100, "the page timed at least 100 keys");
  // The target is a 5 ms median on an idle machine (bench/web_latency.js);
  // a loaded test machine gets room, and a polling transport would still fail.
  const bound = process.env.WORDMERE_LATENCY_STRICT ? 5 : 25;
  Check(median <= bound, `the median key reaches the canvas within ${bound} ms`);
}

// The bar shows whether the keys go to the device; a click anywhere on the
// page gives them back to it.
async function FocusScenario(page) {
  const Typing = () => page.evaluate(() => ({
    typing: document.body.classList.contains("typing"),
    focused: document.activeElement === document.getElementById("keys"),
    text: document.getElementById("keyboard").textContent,
  }));
  await page.evaluate(() => document.getElementById("keys").blur());
  const away = await Typing();
  Check(!away.typing && !away.focused && /Click/.test(away.text),
        "the bar shows that the keys do not go to the device " + JSON.stringify(away));
  const view = page.viewportSize();
  await page.mouse.click(view.width - 5, view.height - 5);  // the page's background
  const back = await Typing();
  Check(back.typing && back.focused, "a click on the page's background gives the screen the keys " +
        JSON.stringify(back));
}

async function DemoScenario(page, address, shots) {
  // "Count" button at (8, 60, 80 x 26) of the work area, which starts at y 26.
  await page.keyboard.type("Déjà vu");
  await WaitState(address, (s) => s.text === "Déjà vu", 5000, "typed text with accents");
  Check(true, "typed characters with accents reach the edit field");
  await page.keyboard.press("Backspace");
  await WaitState(address, (s) => s.text === "Déjà v", 5000, "backspace");
  Check(true, "Backspace reaches the program as a key");
  await Tap(page, 40, 26 + 72);
  await WaitState(address, (s) => s.clicks === 1, 5000, "a click");
  Check(true, "a tap on the button clicks it");
  await page.keyboard.press("F2");
  await WaitState(address, (s) => s.panel === 1, 5000, "panel up");
  Check(true, "F2 raises the input panel");
  await Settle(page);
  await page.screenshot({ path: path.join(shots, "web_demo_panel.png") });
  // The panel covers the screen above the command bar; its keys are drawn.
  const panelPixel = await Pixel(page, 120, 320 - 26 - 40);
  const png = Buffer.from(await (await fetch(address + "screen.png")).arrayBuffer());
  fs.writeFileSync(path.join(shots, "web_demo_screen.png"), png);
  await page.click("#panel");
  await WaitState(address, (s) => s.panel === 0, 5000, "panel down");
  Check(true, "the page's button lowers the panel");
  await Settle(page);
  const afterPixel = await Pixel(page, 120, 320 - 26 - 40);
  Check(panelPixel.join() !== afterPixel.join(), "the canvas follows the panel going down");
}

// The Lookup page: the search field at (90, 60), the first headword row at
// (60, 81), the list's rows striped light green until a definition covers
// them.
async function WordmereScenario(page, address, shots) {
  const kLightGreen = [155, 255, 155].join();
  async function Stripes() {
    return page.evaluate((green) => {
      const d = document.getElementById("screen").getContext("2d")
        .getImageData(21, 74, 199, 166).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if ([d[i], d[i + 1], d[i + 2]].join() === green) ++n;
      return n;
    }, kLightGreen);
  }
  await Tap(page, 90, 60);
  await page.keyboard.type("bond");
  const typed = await WaitState(address, (s) => s.searchText === "bond", 10000, "typed word");
  Check(typed.lookupView !== 2, "typing a word shows the headword list");
  await Settle(page);
  await page.screenshot({ path: path.join(shots, "web_wordmere_list.png") });
  Check(await Stripes() > 0, "the canvas shows the list's striped rows");
  await Tap(page, 60, 81);
  const shown = await WaitState(address, (s) => s.lookupView === 2, 10000, "the definition");
  Check(String(shown.definition).includes("<h3>bond"), "tapping the headword shows its definition");
  await Settle(page);
  Check(await Stripes() === 0, "the canvas shows the definition over the list");

  // The clipboard is the browser's: the program's copy reaches it, and a
  // paste brings the browser's text in (Ctrl+V, and the Paste button).
  await page.keyboard.press("Control+C");
  await WaitState(address, (s) => s.clipboard === "bond(1)", 5000, "the program's copy");
  await page.waitForFunction(async () => (await navigator.clipboard.readText()) === "bond(1)",
                             null, { timeout: 5000, polling: 100 });
  Check(true, "Ctrl+C puts the program's copy on the browser's clipboard");
  await page.evaluate(() => navigator.clipboard.writeText("yield"));
  await Tap(page, 199, 60);  // the clear button
  await Tap(page, 90, 60);
  await page.keyboard.press("Control+V");
  await WaitState(address, (s) => s.searchText === "yield", 5000, "Ctrl+V of the browser's text");
  Check(true, "Ctrl+V pastes the browser's clipboard");
  await page.evaluate(() => navigator.clipboard.writeText("coupon"));
  await Tap(page, 199, 60);
  await Tap(page, 158, 307);  // the Paste tool button
  await WaitState(address, (s) => s.searchText === "coupon", 5000, "the Paste button");
  Check(true, "the Paste button pastes the browser's clipboard");
  await KeyboardScenario(page, address);
}

// Without the pen: Enter opens the entry the text finds, the wheel scrolls
// the definition under the pointer, Escape closes a dialog and returns to
// the list, and a double click on a bold cross-reference jumps to it.
async function KeyboardScenario(page, address) {
  await Tap(page, 199, 60);  // the clear button; the field keeps the keys
  await page.keyboard.type("stock");
  await WaitState(address, (s) => s.searchText === "stock", 5000, "typed stock");
  await page.keyboard.press("Enter");
  const shown = await WaitState(address, (s) => s.lookupView === 2, 5000, "Enter's definition");
  Check(String(shown.definition).includes("<h3>stock"), "Enter opens the entry the text finds");
  const box = await page.locator("#screen").boundingBox();
  const scale = box.width / 240;
  await page.mouse.move(box.x + 120 * scale, box.y + 180 * scale);
  await page.mouse.wheel(0, 100);
  await WaitState(address, (s) => s.definitionScroll > 0, 5000, "the wheel's scroll");
  Check(true, "the wheel scrolls the definition under the pointer");
  await Tap(page, 58, 307);  // Help
  await Settle(page);
  await Tap(page, 90, 283);  // About
  await WaitState(address, (s) => s.modal === "About Wordmere", 5000, "About");
  await page.keyboard.press("Escape");
  await WaitState(address, (s) => s.modal === null || s.modal === undefined, 5000,
                  "About closed");
  Check(true, "Escape closes a dialog");
  await page.keyboard.press("Escape");
  await WaitState(address, (s) => s.lookupView !== 2, 5000, "the list again");
  await page.keyboard.type("bond ladder");
  await page.keyboard.press("Enter");
  await WaitState(address, (s) => String(s.definition).includes("<h3>bond ladder"), 5000,
                  "bond ladder");
  await Settle(page);
  // "reinvestment risk" in its See also line.
  await page.mouse.dblclick(box.x + 130.5 * scale, box.y + 227.5 * scale);
  await WaitState(address, (s) => s.jumpText === "reinvestment risk", 5000, "the jump");
  Check(true, "a double click on a bold cross-reference jumps to it");
}

async function Main() {
  const args = Arguments();
  fs.mkdirSync(args.shots, { recursive: true });
  const port = await FreePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "wordmere-web-"));
  const env = Object.assign({}, process.env, { XDG_DATA_HOME: path.join(home, "data") });
  // The reader is tested when it has a web host; until then the host is
  // tried with its own demo.
  if (args.mode === "wordmere") {
    let help = "";
    try {
      help = execFileSync(args.program, ["--help"], { stdio: ["ignore", "pipe", "pipe"] })
        .toString();
    } catch (e) {
      help = String(e.stdout || "") + String(e.stderr || "");
    }
    if (!help.includes("--web")) {
      console.log("note: the reader has no --web yet; testing the web host with its demo");
      args.mode = "demo";
      args.program = args.demo;
    }
  }
  let programArgs = ["--port", String(port)];
  if (args.mode === "wordmere") {
    // A copy of the build's device folder, so the run leaves it as it was.
    const device = path.join(home, "device");
    fs.cpSync(args.device, device, { recursive: true });
    programArgs = ["--web", "--port", String(port), "--device", device];
  }
  let program = await StartProgram(args.program, programArgs, env);
  let browser = null;
  let failed = null;
  try {
    const flags = ["--headless", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync"];
    browser = await chromium.launchPersistentContext(path.join(home, "profile"), {
      executablePath: Chromium(),
      headless: true,
      args: flags,
      chromiumSandbox: !(process.getuid && process.getuid() === 0),
      viewport: { width: 600, height: 760 },
      deviceScaleFactor: 1,
    });
    await browser.grantPermissions(["clipboard-read", "clipboard-write"],
                                   { origin: program.address.replace(/\/$/, "") });
    const page = browser.pages()[0] || await browser.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    page.on("requestfailed", async (r) => {
      if (r.url().endsWith("/socket")) return;
      // Chromium ends a fetch answered 204 No Content as aborted; some
      // playwright-core releases pass that on as a failure.
      const answer = await r.response().catch(() => null);
      if (answer && answer.status() === 204) return;
      problems.push("request failed: " + r.url() + " (" + (r.failure() || {}).errorText + ")");
    });
    await page.goto(program.address);
    await page.waitForFunction(() => window.wordmereFrames > 0, null, { timeout: 10000 });
    Check(true, "the page shows the first frame");
    const scale = await page.evaluate(() => window.wordmereScale);
    Check(Number.isInteger(scale) && scale >= 2, `the screen is shown at a whole scale (${scale})`);
    await FitScenario(page, args.shots);

    // A second tab sees the same device.
    const second = await browser.newPage();
    await second.goto(program.address);
    await second.waitForFunction(() => window.wordmereFrames > 0, null, { timeout: 10000 });
    await page.bringToFront();
    await page.locator("#keys").focus();
    await FocusScenario(page);

    if (args.mode === "wordmere") await WordmereScenario(page, program.address, args.shots);
    else await DemoScenario(page, program.address, args.shots);

    await Settle(page);
    await Settle(second);
    const a = await page.evaluate(() => document.getElementById("screen").toDataURL());
    const b = await second.evaluate(() => document.getElementById("screen").toDataURL());
    Check(a === b, "a second tab shows the same screen");
    // The program may publish a frame after the pages settled (its clock's
    // next minute, a repaint that a loaded machine delayed); the page has it
    // a moment later, so a difference is looked at again after settling once
    // more. A canvas that stays different is wrong.
    let same = await SameAsScreen(page, program.address);
    for (let again = 0; again < 2 && !same; ++again) {
      console.log("note: the canvas differed from the program's screen; settling again");
      await Settle(page);
      same = await SameAsScreen(page, program.address);
    }
    Check(same, "the canvas is the screen the program shows");
    await page.screenshot({ path: path.join(args.shots, `web_${args.mode}.png`) });
    await second.close();

    await LatencyScenario(page, program.address, args.mode);

    // The program ends (its close box; the demo has none: SIGTERM): the
    // page says so and takes no keys; started again, the page connects.
    const exited = new Promise((r) => program.child.once("exit", (code) => r(code)));
    if (args.mode === "wordmere") await Tap(page, 229, 307);
    else program.child.kill("SIGTERM");
    Check(await exited === 0, "the program ends with status 0");
    await page.waitForFunction(() => window.wordmereConnection === "ended", null, { timeout: 5000 });
    const notice = await page.locator("#notice").innerText();
    Check(/has ended/.test(notice) && await page.locator("#notice").isVisible(),
          "the page says in plain words that the program has ended: " + notice);
    await page.screenshot({ path: path.join(args.shots, `web_${args.mode}_ended.png`) });
    await page.keyboard.type("zz");
    Check(await page.evaluate(() => window.wordmereInputIdle() &&
                              document.getElementById("keys").value === ""),
          "keys typed after the end are not taken");
    const frames = await page.evaluate(() => window.wordmereFrames);
    program = await StartProgram(args.program, programArgs, env);
    await page.waitForFunction((n) => window.wordmereConnection === "connected" &&
                               window.wordmereFrames > n, frames, { timeout: 10000 });
    Check(await page.locator("#notice").isHidden(), "started again, the page connects and shows it");
    if (args.mode === "wordmere") {
      await Tap(page, 90, 60);
      await page.keyboard.type("gilt");
      await WaitState(program.address, (st) => st.searchText === "gilt", 10000, "typing again");
    } else {
      await page.keyboard.type("again");
      await WaitState(program.address, (st) => st.text.endsWith("again"), 10000, "typing again");
    }
    Check(true, "the reconnected page types into the program");
    Check(problems.length === 0, "no page errors: " + problems.join("; "));
  } catch (e) {
    failed = e;
  } finally {
    if (browser) await browser.close();
    // SIGTERM ends the program the device's way: the loop quits and the
    // program exits by itself.
    const child = program.child;
    const gone = child.exitCode !== null || child.signalCode !== null;
    const exited = gone ? Promise.resolve([child.exitCode, child.signalCode])
      : new Promise((r) => child.once("exit", (code, signal) => r([code, signal])));
    if (!gone) child.kill("SIGTERM");
    const timeout = new Promise((r) => setTimeout(() => r(null), 10000));
    const ended = await Promise.race([exited, timeout]);
    if (!ended) child.kill("SIGKILL");
    try {
      Check(ended && ended[0] === 0, "SIGTERM ends the program with status 0 " +
            JSON.stringify(ended));
    } catch (e) {
      failed = failed || e;
    }
    fs.rmSync(home, { recursive: true, force: true });
  }
  if (failed) {
    console.error(String(failed.stack || failed));
    const errors = program.errors();
    if (errors) console.error("program's errors:\n" + errors);
    process.exit(1);
  }
  console.log("web test passed; screenshots in " + args.shots);
}


Main().catch((e) => { console.error(String(e.stack || e)); process.exit(1); });
