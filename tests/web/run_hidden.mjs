// Plays a page of the web build in headless Chromium, hides it behind another
// tab for a while, shows it again, then ends it with Escape; prints what the
// page object (window.zyn) holds at the end as one JSON line, with the page's
// visibility while hidden and after.
//
//   node run_hidden.mjs URL --hide-after MS --hide-for MS [--escape-after MS]
//        [--timeout S]
//
// This speaks the DevTools protocol itself, over the pipe Chromium opens on
// file descriptors 3 and 4 (--remote-debugging-pipe: one JSON message per
// NUL-terminated string): playwright keeps every page it drives visible,
// whichever tab is in front, so a hidden page cannot be had through it.
//
// "machineHidden" and "machineShown": what the machine gave the page while
// it was hidden, and from its return to the end: for the show's main
// thread, all its renderer's threads and the GPU process, the processor
// time each had and the time each waited, ready, for a processor (ms, from
// Linux's /proc).
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import os, { tmpdir } from "node:os";
import path from "node:path";

const args = process.argv.slice(2);
const url = args[0];
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const hideAfter = Number(option("--hide-after", "3000"));
const hideFor = Number(option("--hide-for", "15000"));
const escapeAfter = Number(option("--escape-after", "3000"));
const timeout = Number(option("--timeout", "120")) * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const profile = mkdtempSync(path.join(tmpdir(), "zyn-hidden-"));
const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--autoplay-policy=no-user-gesture-required", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
  "--no-first-run", "--no-default-browser-check", "about:blank"];
// Chromium's sandbox does not run as root; a user's run keeps it.
if (process.getuid?.() === 0) flags.unshift("--no-sandbox");
const browser = spawn(process.env.ZYN_CHROMIUM || "/usr/bin/chromium", flags,
  { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];

// What the machine gave the page: Linux's run-queue figures
// (/proc/PID/task/TID/schedstat: ns on a processor, ns ready but waiting for
// one) of the renderer that runs the show (of Chromium's renderers, the one
// that has had the most processor), its main thread (where the show and its
// sound's block mixer run) and the GPU process (which draws the page's
// WebGL). A thread that was ready and waited seconds for a processor was
// starved by the machine, not by the page.
const read = (file) => { try { return readFileSync(file, "utf8"); } catch { return ""; } };
function processes(type) { // ours of --type=TYPE, most processor first
  const found = [];
  for (const pid of readdirSync("/proc").filter((p) => /^[0-9]+$/.test(p))) {
    // Chromium writes its arguments over its command line, one string.
    if (!new RegExp(`(^|[\\s\\0])--type=${type}([\\s\\0]|$)`).test(read(`/proc/${pid}/cmdline`))) continue;
    const stat = read(`/proc/${pid}/stat`).split(") ").pop().split(" ");
    // Ours: a descendant of the browser we started (through its zygote).
    let parent = Number(stat[1]), ours = false;
    for (let hops = 0; parent > 1 && hops < 4 && !ours; ++hops) {
      ours = parent === browser.pid;
      parent = Number(read(`/proc/${parent}/stat`).split(") ").pop().split(" ")[1]);
    }
    if (ours) found.push({ pid, cpu: Number(stat[11]) + Number(stat[12]) });
  }
  return found.sort((a, b) => b.cpu - a.cpu);
}
function schedule(pid) { // tid -> { ran, waited } in ns
  const threads = {};
  let tids = [];
  try { tids = readdirSync(`/proc/${pid}/task`); } catch { return threads; }
  for (const tid of tids) {
    const [ran, waited] = read(`/proc/${pid}/task/${tid}/schedstat`).split(" ").map(Number);
    if (Number.isFinite(ran)) threads[tid] = { ran, waited };
  }
  return threads;
}
// A look at the show's renderer and the GPU process; machineSince(look)
// says what each got since, in ms.
function lookAtMachine() {
  const show = processes("renderer")[0], gpu = processes("gpu-process")[0];
  return { show: show && { pid: show.pid, threads: schedule(show.pid) }, gpu: gpu && { pid: gpu.pid, threads: schedule(gpu.pid) } };
}
function machineSince(look) {
  const ms = (ns) => Math.round(ns / 1e6);
  const since = (then, tids = null) => {
    const now = schedule(then.pid);
    let ran = 0, waited = 0;
    for (const tid of tids || Object.keys(now)) {
      if (!now[tid]) continue;
      ran += now[tid].ran - (then.threads[tid]?.ran ?? 0);
      waited += now[tid].waited - (then.threads[tid]?.waited ?? 0);
    }
    return { ranMs: ms(ran), waitedMs: ms(waited) };
  };
  const figures = {};
  if (look.show) {
    figures.mainThread = since(look.show, [look.show.pid]);
    figures.renderer = since(look.show);
  }
  if (look.gpu) figures.gpu = since(look.gpu);
  return figures;
}

let nextId = 0;
const waiting = new Map();
let pending = "";
fromBrowser.on("data", (chunk) => {
  pending += chunk.toString("utf8");
  let end;
  while ((end = pending.indexOf("\0")) >= 0) {
    const message = JSON.parse(pending.slice(0, end));
    pending = pending.slice(end + 1);
    if (message.id && waiting.has(message.id)) {
      waiting.get(message.id)(message);
      waiting.delete(message.id);
    }
  }
});
function send(method, params = {}, sessionId = undefined) {
  return new Promise((resolve, reject) => {
    const id = ++nextId;
    waiting.set(id, (m) => (m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result)));
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  });
}

let result = {};
const started = Date.now();
try {
  const { targetId: showTarget } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId: showTarget, flatten: true });
  const evaluate = async (expression) =>
    (await send("Runtime.evaluate", { expression, returnByValue: true }, sessionId)).result.value;
  const until = async (expression) => {
    while (!(await evaluate(expression))) {
      if (Date.now() - started > timeout) throw new Error(`timed out waiting for ${expression}`);
      await sleep(100);
    }
  };
  await send("Page.navigate", { url }, sessionId);
  await until("window.zyn && (window.zyn.sound || window.zyn.state === 'ended' || window.zyn.state === 'refused')");
  await sleep(hideAfter);
  const hiding = lookAtMachine();
  const { targetId: other } = await send("Target.createTarget", { url: "about:blank" });
  await send("Target.activateTarget", { targetId: other });
  // Looked at once, halfway: a question to a hidden page waits for its
  // main thread, which a loaded machine's hidden renderer gets little of.
  await sleep(hideFor / 2);
  result.hidden = await evaluate("document.visibilityState");
  result.missedWhileHidden = await evaluate("window.zyn.sound.missed");
  await sleep(hideFor / 2);
  result.machineHidden = machineSince(hiding);
  await send("Target.activateTarget", { targetId: showTarget });
  await send("Target.closeTarget", { targetId: other });
  result.shown = await evaluate("document.visibilityState");
  const shown = lookAtMachine();
  await sleep(escapeAfter);
  for (const type of ["keyDown", "keyUp"])
    await send("Input.dispatchKeyEvent", { type, key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 }, sessionId);
  await until("window.zyn.state !== 'running'");
  result.machineShown = machineSince(shown);
  const z = await evaluate(`(() => {
    const z = window.zyn, s = z.sound;
    return { state: z.state, status: z.status, report: z.report, errors: z.errors,
      line: document.getElementById("line").textContent,
      sound: s ? { played: s.played, missed: s.missed, heardFrames: s.heardFrames, context: s.context ? s.context.state : null } : null };
  })()`);
  result = { ...result, ...z };
} catch (e) {
  result.failure = String(e);
} finally {
  browser.kill();
  await new Promise((r) => (browser.exitCode !== null ? r() : browser.once("exit", r)));
  rmSync(profile, { recursive: true, force: true });
}
result.seconds = (Date.now() - started) / 1000;
result.cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length; // the processors this ran on
console.log(JSON.stringify(result));
