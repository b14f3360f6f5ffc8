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

function Chromium() {
  const found = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
    .toString().trim();
  if (!found) throw new Error("no chromium on PATH");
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
  const program = await StartProgram(args.program, programArgs, env);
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
    const page = browser.pages()[0] || await browser.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    page.on("requestfailed", (r) => {
      if (!r.url().endsWith("/socket")) problems.push("request failed: " + r.url());
    });
    await page.goto(program.address);
    await page.waitForFunction(() => window.wordmereFrames > 0, null, { timeout: 10000 });
    Check(true, "the page shows the first frame");
    const scale = await page.evaluate(() => window.wordmereScale);
    Check(Number.isInteger(scale) && scale >= 2, `the screen is shown at a whole scale (${scale})`);

    // A second tab sees the same device.
    const second = await browser.newPage();
    await second.goto(program.address);
    await second.waitForFunction(() => window.wordmereFrames > 0, null, { timeout: 10000 });
    await page.bringToFront();
    await page.locator("#keys").focus();

    if (args.mode === "wordmere") await WordmereScenario(page, program.address, args.shots);
    else await DemoScenario(page, program.address, args.shots);

    await Settle(page);
    await Settle(second);
    const a = await page.evaluate(() => document.getElementById("screen").toDataURL());
    const b = await second.evaluate(() => document.getElementById("screen").toDataURL());
    Check(a === b, "a second tab shows the same screen");
    await page.screenshot({ path: path.join(args.shots, `web_${args.mode}.png`) });
    Check(problems.length === 0, "no page errors: " + problems.join("; "));
  } catch (e) {
    failed = e;
  } finally {
    if (browser) await browser.close();
    // SIGTERM ends the program the device's way: the loop quits and the
    // program exits by itself.
    const exited = new Promise((r) => program.child.once("exit", (code, signal) => r([code, signal])));
    program.child.kill("SIGTERM");
    const timeout = new Promise((r) => setTimeout(() => r(null), 10000));
    const ended = await Promise.race([exited, timeout]);
    if (!ended) program.child.kill("SIGKILL");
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
