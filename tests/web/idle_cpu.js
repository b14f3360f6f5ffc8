// Measures the CPU time the web host's process spends while one page is
// open and nobody touches it: the program started on a free port, the page
// loaded in the system's chromium, then the process's user and system time
// read from /proc over the seconds given (10 by default).
//
//   node idle_cpu.js PROGRAM [SECONDS] [-- PROGRAM ARGUMENTS...]
//
// The program is given --port N after its own arguments.
"use strict";
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

function FreePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

// Time every thread of pid has run, in nanoseconds (schedstat).
function RunNanoseconds(pid) {
  let sum = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      sum += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
    } catch (e) {
      // a thread that ended meanwhile
    }
  }
  return sum;
}

// User plus system time of pid, in clock ticks.
function Ticks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

async function Main() {
  const argv = process.argv.slice(2);
  const split = argv.indexOf("--");
  const own = split < 0 ? argv : argv.slice(0, split);
  const extra = split < 0 ? [] : argv.slice(split + 1);
  const program = own[0];
  const seconds = Number(own[1] || 10);
  const port = await FreePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "wordmere-idle-"));
  const child = spawn(program, [...extra, "--port", String(port)], { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve) => child.stdout.on("data", (d) => { if (/http:/.test(d)) resolve(); }));
  const browser = await chromium.launchPersistentContext(path.join(home, "profile"), {
    executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: true,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
  });
  const page = browser.pages()[0] || await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => window.wordmereFrames > 0);
  await page.waitForTimeout(3000);  // let the page's first requests end
  const hz = Number(execFileSync("getconf", ["CLK_TCK"]).toString());
  const before = Ticks(child.pid);
  const beforeRun = RunNanoseconds(child.pid);
  const start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const used = (Ticks(child.pid) - before) / hz;
  const ran = (RunNanoseconds(child.pid) - beforeRun) / 1e6;
  const wall = (Date.now() - start) / 1000;
  console.log(`idle CPU of the web host with one page open: ${used.toFixed(3)} s in ` +
              `${wall.toFixed(1)} s (${(100 * used / wall).toFixed(2)} %); threads ran ${ran.toFixed(2)} ms`);
  await browser.close();
  child.kill("SIGTERM");
  fs.rmSync(home, { recursive: true, force: true });
}

Main().catch((e) => { console.error(e); process.exit(1); });
