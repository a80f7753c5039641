#!/usr/bin/env bash
# The page in Firefox ESR, headed on an X server of the test's own (headless
# Firefox gives a page no WebGL 2), driven through WebDriver BiDi
# (tests/web/run_firefox.mjs):
#   - ?shot=8000&report draws the native --shot's frame (Firefox's WebGL is
#     Mesa's llvmpipe here, as the native shot's is) and gives the native
#     start-up report;
#   - the show starts after the click the page asks for, and either plays
#     and ends with Escape, or, with no sound device (Firefox's resume never
#     settles), says so in one line within its time limit.
# Uses the page ./build-web made (web_page builds it). About 25 s.
# Skips (77) when Firefox ESR, puppeteer-core or the page is missing.
#   firefox.sh ZYN PNG_DIFF
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zyn=$1 png_diff=$2
source "$root/tests/support/scripts.sh"
command -v firefox-esr >/dev/null || { echo "SKIP: firefox-esr is missing (package firefox-esr: ./setup --for test)"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is missing (package nodejs: ./setup --for test)"; exit 77; }
[ -d "$root/tests/web/node_modules/puppeteer-core" ] ||
  { echo "SKIP: puppeteer-core is missing in tests/web/node_modules (./setup --for test installs it from npm)"; exit 77; }
[ -f "$root/build-browser/page/zyn-mt.wasm" ] || { echo "SKIP: no page in build-browser/page (./build-web)"; exit 77; }
work=$(mktemp -d)
server=""
xvfb_pid=""
trap '[ -n "$server" ] && kill $server 2>/dev/null; [ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
# Every check that fails prints its line and the script runs on to the end
# (check and finish of tests/support/scripts.sh).
set +e +o pipefail # own_xvfb's waits test commands that fail until the server is up
own_xvfb
set -eo pipefail
python3 "$root/tools/serve_web.py" "$root/build-browser/page" >"$work/address" &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/address")
firefox() { node "$root/tests/web/run_firefox.mjs" "$@"; }

same_shot() {
  "$zyn" --shot 8000 "$work/native.png" --report "$work/native.json" >/dev/null 2>&1 &&
    firefox "${url}?shot=8000&report" --out "$work/shot" >"$work/shot.json" &&
    python3 - "$work/native.json" "$work/shot.json" "$("$png_diff" "$work/native.png" "$work/shot/shot.png" 2>&1)" <<'PY'
import json, re, sys
native = json.load(open(sys.argv[1]))["startup"]
r = json.load(open(sys.argv[2]))
web = (r.get("report") or {}).get("startup") or {}
for s in (native, web):
    s.pop("precalcMs", None)
line = sys.argv[3]
print(f"Firefox: {r.get('userAgent')}, {r.get('program')}, renderer {(r.get('report') or {}).get('renderer')!r}; "
      f"shot 8000 against the native one: {line}{'; ' + r['failure'] if 'failure' in r else ''}")
psnr = re.search(r"psnr (\S+)", line)
psnr = float("inf") if psnr and psnr.group(1) == "inf" else float(psnr.group(1)) if psnr else 0
sys.exit(0 if r.get("status") == 0 and native == web and psnr > 40 else 1)
PY
}
check "Firefox draws the native frame at 8 s and gives the native start-up report" same_shot

plays_or_says() {
  firefox "${url}?start=30000&report" --escape-after 2000 >"$work/run.json" &&
    python3 - "$work/run.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
line = r.get("line") or ""
played = r.get("status") == 0 and r.get("state") == "ended" and (r.get("sound") or {}).get("context") == "closed"
silent = r.get("status") == 1 and line.startswith("zyn: the sound did not start within 5 s") and "\n" not in line
how = "played and ended with Escape" if played else f"said {line!r}" if silent else f"neither: {json.dumps(r)[:300]}"
print(f"Firefox after the click ({r.get('asked')!r}): {how}")
sys.exit(0 if played or silent else 1)
PY
}
check "Firefox starts the show after the click, or says in one line that its sound does not start" plays_or_says
finish "firefox"
