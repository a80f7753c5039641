// Opens one page of the web build in Firefox ESR (headed, on the X display
// in DISPLAY: headless Firefox gives a page no WebGL 2) through WebDriver
// BiDi, and prints what the page object (window.zyn) holds at the end as one
// JSON line; the shot goes into --out.
//
//   node run_firefox.mjs URL [--out DIR] [--escape-after MS] [--timeout S]
//
// --escape-after MS: MS after the show has started (its sound, or a line on
// the page), Escape.
//
// puppeteer-core comes from npm, pinned by package.json and
// package-lock.json beside this file (./setup --for test runs npm ci here).
// Firefox gets a profile of its own and may play sound without a click.
import { createRequire } from "node:module";
import { writeFileSync, mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "package.json"));
const puppeteer = require("puppeteer-core");

const args = process.argv.slice(2);
const url = args[0];
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const out = option("--out", null);
const timeout = Number(option("--timeout", "120")) * 1000;
const escapeAfter = Number(option("--escape-after", "0"));
if (out) mkdirSync(out, { recursive: true });

let result = {};
const started = Date.now();
const browser = await puppeteer.launch({
  browser: "firefox",
  protocol: "webDriverBiDi",
  executablePath: process.env.ZYN_FIREFOX || "/usr/bin/firefox-esr",
  headless: false,
  extraPrefsFirefox: { "media.autoplay.default": 0, "media.autoplay.blocking_policy": 0 },
  timeout,
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.goto(url);
  if (escapeAfter > 0) {
    const begun = () => window.zyn && (window.zyn.sound || (window.zyn.state !== "running" && window.zyn.state !== "loading"));
    await page.waitForFunction((begun) => eval(begun)() || document.getElementById("line").textContent === "click to start",
      { timeout, polling: 100 }, begun.toString());
    result.asked = await page.evaluate(() => document.getElementById("line").textContent);
    if (result.asked === "click to start") {
      await page.mouse.click(400, 300);
      await page.waitForFunction((begun) => eval(begun)(), { timeout, polling: 100 }, begun.toString());
    }
    await new Promise((r) => setTimeout(r, escapeAfter));
    result.escapeAt = (Date.now() - started) / 1000;
    await page.keyboard.press("Escape");
  }
  await page.waitForFunction(() => window.zyn && window.zyn.state !== "loading" && window.zyn.state !== "running",
    { timeout, polling: 200 });
  const z = await page.evaluate(() => {
    const z = window.zyn;
    return { state: z.state, status: z.status, errors: z.errors, report: z.report, program: z.program,
      crossOriginIsolated: z.crossOriginIsolated, line: document.getElementById("line").textContent,
      shot: z.shot ? Array.from(z.shot) : null, userAgent: navigator.userAgent,
      sound: z.sound ? { played: z.sound.played, missed: z.sound.missed, context: z.sound.context ? z.sound.context.state : null } : null };
  });
  if (z.shot && out) writeFileSync(path.join(out, "shot.png"), Buffer.from(z.shot));
  z.shot = !!z.shot;
  result = { ...result, ...z, seconds: (Date.now() - started) / 1000, console: consoleLines.slice(-10) };
} catch (e) {
  result.failure = String(e);
} finally {
  await browser.close();
}
console.log(JSON.stringify(result));
