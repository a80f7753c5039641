// Opens one page of the web build in headless Chromium and prints what the
// page object (window.zyn) holds at the end as one JSON line; the shot, the
// sound the worklet played (tap) and a screenshot go into --out.
//
//   node run_page.mjs URL [--out DIR] [--tap FRAMES] [--escape-after MS]
//        [--screenshot-after MS] [--click-after MS] [--lose-context-after MS]
//        [--scale N] [--resize-after MS --resize-to WxH] [--timeout S]
//        [--profile]
//
// --profile: where each frame's time goes (frame_profile.js, laid on the page:
// the WebGL calls, their count and buffer uploads, the wait for the next
// animation frame), and the processor time of the browser's GPU process and
// renderers, sampled from /proc every 100 ms: "profile" in the JSON line.
//
// --scale N: a screen of N device pixels to the CSS pixel (devicePixelRatio;
// the viewport is 800 x 600 CSS pixels). The canvas's drawing buffer is
// kept in "canvas" when the screenshot is taken.
//
// --resize-after MS --resize-to WxH: MS after the screenshot (or after the
// sound has started), the viewport becomes W x H CSS pixels, as a window
// resized; 1.5 s later a second screenshot (page-resized.png) and the
// drawing buffer then ("resizedCanvas").
//
// --lose-context-after MS: MS after the sound has started, the page's WebGL
// context is taken away (WEBGL_lose_context), as a graphics reset does.
//
// --click-after MS: the autoplay rule of a first visit (a page's sound waits
// for the user's click), and a click MS after the page asks for it; the line
// the page showed then goes into "asked". Headless Chromium holds a page's
// sound only now and then, whatever --autoplay-policy says, so the rule is
// laid on the page: its AudioContext starts suspended and resumes only after
// a click or key.
//
// Chromium runs with SwiftShader's WebGL and sound that may start without a
// click. playwright-core comes from npm, pinned by package.json and package-lock.json
// beside this file (./setup --for test runs npm ci here).
import { createRequire } from "node:module";
import { writeFileSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "package.json"));
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
const url = args[0];
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const out = option("--out", null);
const tap = Number(option("--tap", "0"));
const escapeAfter = Number(option("--escape-after", "0"));
const screenshotAfter = Number(option("--screenshot-after", "0"));
const timeout = Number(option("--timeout", "300")) * 1000;
const clickAfter = Number(option("--click-after", "0"));
const loseContextAfter = Number(option("--lose-context-after", "0"));
const profiling = args.includes("--profile");
const scale = Number(option("--scale", "1"));
const resizeAfter = Number(option("--resize-after", "0"));
const resizeTo = option("--resize-to", "1024x768").split("x").map(Number);
if (out) mkdirSync(out, { recursive: true });

const browser = await chromium.launch({
  executablePath: process.env.ZYN_CHROMIUM || "/usr/bin/chromium",
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required",
    // Names this run's browser among the machine's (its processes for --profile).
    `--zyn-run=${process.pid}`,
    // Chromium's sandbox does not run as root; a user's run keeps it.
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
// The processor time (ms) of the browser's processes by kind (gpu-process,
// renderer, the browser itself), from /proc: [Date.now(), gpu, renderers, browser].
const ticksMs = 10; // Linux's USER_HZ, 100 ticks a second
function processTimes(root) {
  const kinds = { gpu: 0, renderer: 0, browser: 0 };
  const parent = new Map(), stat = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      stat.set(Number(name), (Number(fields[11]) + Number(fields[12])) * ticksMs);
    } catch { /* gone */ }
  }
  for (const [pid, ms] of stat) {
    let p = pid;
    while (p && p !== root) p = parent.get(p);
    if (p !== root) continue;
    let kind = "browser";
    if (pid !== root) {
      try {
        const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
        kind = cmd.includes("--type=gpu-process") ? "gpu" : cmd.includes("--type=renderer") ? "renderer" : "browser";
      } catch { continue; }
    }
    kinds[kind] += ms;
  }
  return [Date.now(), kinds.gpu, kinds.renderer, kinds.browser];
}
const cpuSamples = [];
let sampler = null;
const browserPid = () => {
  for (const name of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const cmd = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (cmd.includes(`--zyn-run=${process.pid}`) && !cmd.some((a) => a.startsWith("--type="))) return Number(name);
    } catch { /* gone */ }
  }
  return 0;
};
const root = profiling ? browserPid() : 0;
if (root) sampler = setInterval(() => cpuSamples.push(processTimes(root)), 100);

let result = {};
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: scale });
  if (profiling) await page.addInitScript({ path: path.join(here, "frame_profile.js") });
  const canvasSize = () => page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight, ratio: devicePixelRatio };
  });
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => consoleLines.push("pageerror: " + e.message));
  if (clickAfter > 0) {
    await page.addInitScript(() => {
      const Context = window.AudioContext;
      const resume = Context.prototype.resume;
      let allowed = false;
      const allow = () => { allowed = true; };
      addEventListener("pointerdown", allow, true);
      addEventListener("keydown", allow, true);
      Context.prototype.resume = function () { return allowed ? resume.call(this) : new Promise(() => {}); };
      window.AudioContext = class extends Context {
        constructor(options) { super(options); this.suspend(); }
      };
    });
  }
  if (tap > 0) await page.addInitScript((n) => { window.zynTap = n; }, tap);
  const started = Date.now();
  await page.goto(url);
  // The waits poll every 100 ms, not at every animation frame (playwright's
  // default), which would be a second chain of animation frames beside the
  // show's, and a cost in each of its frames.
  await page.waitForFunction(() => window.zyn && window.zyn.state !== "loading", null, { timeout, polling: 100 });
  if (clickAfter > 0) {
    await page.waitForFunction(() => document.getElementById("line").textContent !== "" || window.zyn.state !== "running",
      null, { timeout, polling: 100 });
    result.asked = await page.evaluate(() => document.getElementById("line").textContent);
    await page.waitForTimeout(clickAfter);
    await page.mouse.click(400, 300);
  }
  if (screenshotAfter > 0 || escapeAfter > 0 || loseContextAfter > 0 || resizeAfter > 0) {
    await page.waitForFunction(() => window.zyn.sound || window.zyn.state !== "running", null, { timeout, polling: 100 });
  }
  if (loseContextAfter > 0) {
    await page.waitForTimeout(loseContextAfter);
    await page.evaluate(() => document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context").loseContext());
  }
  if (screenshotAfter > 0) {
    await page.waitForTimeout(screenshotAfter);
    if (out) await page.screenshot({ path: path.join(out, "page.png") });
    result.canvas = await canvasSize();
  }
  if (resizeAfter > 0) {
    await page.waitForTimeout(resizeAfter);
    await page.setViewportSize({ width: resizeTo[0], height: resizeTo[1] });
    await page.waitForTimeout(1500);
    if (out) await page.screenshot({ path: path.join(out, "page-resized.png") });
    result.resizedCanvas = await canvasSize();
  }
  if (tap > 0) {
    await page.waitForFunction(() => window.zyn.tap || window.zyn.state !== "running", null, { timeout, polling: 100 });
    const tapped = await page.evaluate(() => {
      const t = window.zyn.tap;
      if (!t) return null;
      return { missed: t.missed, frames: t.frames.length / 2, base64: btoa(String.fromCharCode(...new Uint8Array(t.frames.buffer))) };
    }).catch(async () => {
      // Large taps: in pieces.
      return await page.evaluate(() => {
        const t = window.zyn.tap;
        const bytes = new Uint8Array(t.frames.buffer);
        let s = "";
        for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode(...bytes.subarray(i, i + 32768));
        return { missed: t.missed, frames: t.frames.length / 2, base64: btoa(s) };
      });
    });
    if (tapped && out) writeFileSync(path.join(out, "tap.s16"), Buffer.from(tapped.base64, "base64"));
    result.tap = tapped ? { frames: tapped.frames, missed: tapped.missed } : null;
  }
  if (escapeAfter > 0) {
    await page.waitForTimeout(escapeAfter);
    result.escapeAt = Date.now() - started;
    await page.keyboard.press("Escape");
  }
  if (!tap || escapeAfter > 0 || true) {
    await page.waitForFunction(() => window.zyn.state !== "running", null, { timeout, polling: 100 }).catch(() => {});
  }
  const z = await page.evaluate(() => {
    const z = window.zyn;
    const s = z.sound;
    return { sound: s ? { played: s.played, missed: s.missed, heardFrames: s.heardFrames, context: s.context ? s.context.state : null } : null, state: z.state, status: z.status, lines: z.lines, errors: z.errors, report: z.report,
      crossOriginIsolated: z.crossOriginIsolated, program: z.program, args: z.args, line: document.getElementById("line").textContent,
      shot: z.shot ? Array.from(z.shot) : null };
  });
  if (profiling) {
    z.profile = await page.evaluate(() => window.zynProfile);
    z.profile.cpu = cpuSamples;
  }
  if (z.shot && out) writeFileSync(path.join(out, "shot.png"), Buffer.from(z.shot));
  z.shot = !!z.shot;
  result = { ...result, ...z, seconds: (Date.now() - started) / 1000, console: consoleLines.slice(-20) };
} catch (e) {
  result.failure = String(e);
} finally {
  if (sampler) clearInterval(sampler);
  await browser.close();
}
console.log(JSON.stringify(result));
