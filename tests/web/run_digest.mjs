// Runs the web build's digest page (digest.html) in headless Chromium and
// prints its lines, as build/digest prints them.
//   node run_digest.mjs URL
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../../.node/package.json"));
const { chromium } = require("playwright-core");
const browser = await chromium.launch({
  executablePath: process.env.ZYN_CHROMIUM || "/usr/bin/chromium",
  args: ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
});
let status = 1;
try {
  const page = await browser.newPage();
  await page.goto(process.argv[2] + "digest.html");
  await page.waitForFunction(() => window.zynDigest.done, null, { timeout: 600000 });
  const d = await page.evaluate(() => window.zynDigest);
  for (const line of d.lines) console.log(line);
  for (const line of d.errors) console.error(line);
  status = d.status;
} finally {
  await browser.close();
}
process.exit(status);
