#!/usr/bin/env bash
# The show in headless Chromium (the page's ?bmark&report) beside the native
# `zyn -bmark --headless --report` on the same machine: the start-up time and
# the frames of each scene window, and the page's figures as ratios of the
# native ones. Each run is the whole show (165.6 s); they run one after the
# other, on the same processors.
#
#   bench/web.sh [--cpus LIST]     (default: every processor; build/zyn and
#                                   ./build-web's page must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpus=""
[ "${1:-}" = --cpus ] && cpus=$2
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cores=$("${pin[@]}" nproc)
echo "web bench: $cores cores$([ -n "$cpus" ] && echo " ($cpus)"), $(chromium --version 2>/dev/null | head -n 1)"
SDL_AUDIODRIVER=dummy "${pin[@]}" "$root/build/zyn" -bmark --headless --report "$work/native.json" >/dev/null
python3 "$root/tools/serve_web.py" "$root/build-browser/page" >"$work/address" &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/address")
"${pin[@]}" node "$root/tests/web/run_page.mjs" "${url}?bmark&report" --timeout 400 >"$work/page.json"
python3 - "$work/native.json" "$work/page.json" <<'PY'
import json, sys
native = json.load(open(sys.argv[1]))
page = json.load(open(sys.argv[2]))
web = page.get("report")
if not web:
    sys.exit(f"web bench: the page gave no report: {json.dumps(page)[:400]}")
n, w = native["startup"]["precalcMs"], web["startup"]["precalcMs"]
print(f"start-up: native {n} ms, page {w} ms, page / native {w / n:.2f}")
print("window  native frames  page frames  page / native")
for a, b in zip(native["windows"], web["windows"]):
    ratio = b["frames"] / a["frames"] if a["frames"] else float("nan")
    print(f"{a['window']:6}  {a['frames']:13}  {b['frames']:11}  {ratio:13.2f}")
print(f"score: native {native['benchScore']}, page {web['benchScore']}; renderer: native {native['renderer']!r}, page {web['renderer']!r}")
PY
