// Runs the web build's digest page (digest.html) in headless Chromium and
// prints its lines, as build/digest prints them; with FOLDER, the ten frames
// go there as shot-MS.png.
//   node run_digest.mjs URL [FOLDER]
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { writeFileSync } from "node:fs";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "package.json"));
const { chromium } = require("playwright-core");
const browser = await chromium.launch({
  executablePath: process.env.ZYN_CHROMIUM || "/usr/bin/chromium",
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    // Chromium's sandbox does not run as root; a user's run keeps it.
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
let status = 1;
try {
  const page = await browser.newPage();
  await page.goto(process.argv[2] + "digest.html");
  await page.waitForFunction(() => window.zynDigest.done, null, { timeout: 600000 });
  const d = await page.evaluate(() => {
    const z = window.zynDigest;
    const shots = {};
    for (const name of z.module.FS.readdir("/shots"))
      if (name.endsWith(".png")) shots[name] = Array.from(z.module.FS.readFile("/shots/" + name));
    return { lines: z.lines, errors: z.errors, status: z.status, shots, program: z.program };
  });
  if (process.argv[3])
    for (const [name, bytes] of Object.entries(d.shots)) writeFileSync(path.join(process.argv[3], name), Buffer.from(bytes));
  for (const line of d.lines) console.log(line);
  for (const line of d.errors) console.error(line);
  console.error(`digest page: ${d.program}`);
  status = d.status;
} finally {
  await browser.close();
}
process.exit(status);
