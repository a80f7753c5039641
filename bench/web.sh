#!/usr/bin/env bash
# The show in headless Chromium (the page's ?bmark&report) beside the native
# `zyn -bmark --headless --report` on the same machine: the start-up time and
# the frames of each scene window, and the page's figures as ratios of the
# native ones (OpenGL 1.1, and --gl es: the fixed-function layer on llvmpipe's
# ES 3). Then the page again with its frame profile (run_page.mjs --profile):
# per window, a page frame's milliseconds split into zyn's wasm (the scene
# code and the layer's own work), the WebGL calls (their count, the buffer
# uploads and bytes uploaded) and the wait for the next animation frame
# (the browser's renderer and GPU process: SwiftShader in headless
# Chromium, whose processor time is printed beside). Each run is the whole
# show (165.6 s); they run one after the other, on the same processors
# (about 12 minutes in all).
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
echo "load: $(cut -d ' ' -f 1-3 /proc/loadavg)"
SDL_AUDIODRIVER=dummy "${pin[@]}" "$root/build/zyn" -bmark --headless --report "$work/native.json" >/dev/null
SDL_AUDIODRIVER=dummy "${pin[@]}" "$root/build/zyn" -bmark --headless --gl es --report "$work/native_es.json" >/dev/null
python3 "$root/tools/serve_web.py" "$root/build-browser/page" >"$work/address" &
server=$!
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/address")
"${pin[@]}" node "$root/tests/web/run_page.mjs" "${url}?bmark&report" --timeout 400 >"$work/page.json"
"${pin[@]}" node "$root/tests/web/run_page.mjs" "${url}?bmark&report" --timeout 400 --profile >"$work/profile.json"
echo "load: $(cut -d ' ' -f 1-3 /proc/loadavg)"
[ -n "${ZYN_WEB_BENCH_KEEP:-}" ] && cp "$work"/*.json "$ZYN_WEB_BENCH_KEEP"/
python3 - "$work/native.json" "$work/page.json" "$work/native_es.json" "$work/profile.json" <<'PY'
import json, sys
native = json.load(open(sys.argv[1]))
page = json.load(open(sys.argv[2]))
nativeEs = json.load(open(sys.argv[3]))
profiled = json.load(open(sys.argv[4]))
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

# The frame profile. A frame's demo time is its start less the show's start
# (both the page's performance.now, wrapping as the show's clock does).
profile, report = profiled.get("profile"), profiled.get("report")
if not profile or not report:
    sys.exit(f"web bench: the profiled page gave no profile: {json.dumps(profiled)[:400]}")
starts = [0, 13800, 27600, 41400, 55200, 69000, 96600, 110400, 138000, 151800, 165600]
musicStart = report["sound"]["musicStart"]
rows = [dict(frames=0, wall=0.0, gl=0.0, sync=0.0, wait=0.0, calls=0, uploads=0, bytes=0, first=None, last=None) for _ in range(9)]
early = dict(frames=0, wall=0.0, gl=0.0, sync=0.0, calls=0, bytes=0)
for start, wall, gl, wait, calls, uploads, bytes_, *rest in profile["frames"]:
    demo = (int(start) - musicStart) % 2**32
    if demo >= 2**31:  # before the show's start: start-up
        early["frames"] += 1; early["wall"] += wall; early["gl"] += gl; early["calls"] += calls
        early["sync"] += rest[0] if rest else 0; early["bytes"] += bytes_
        continue
    w = next((i for i in range(9) if starts[i] <= demo < starts[i + 1]), None)
    if w is None:
        continue
    r = rows[w]
    r["frames"] += 1
    r["wall"] += wall; r["gl"] += gl; r["wait"] += wait; r["sync"] += rest[0] if rest else 0
    r["calls"] += calls; r["uploads"] += uploads; r["bytes"] += bytes_
    epoch = profile["timeOrigin"] + start
    r["first"] = epoch if r["first"] is None else r["first"]
    r["last"] = epoch + wall
cpu = profile.get("cpu") or []
def cpuAt(t, k):  # the process kind's processor ms at epoch ms t, between samples
    before = [c for c in cpu if c[0] <= t]
    after = [c for c in cpu if c[0] >= t]
    if not before or not after:
        return None
    a, b = before[-1], after[0]
    return a[k] if b[0] == a[0] else a[k] + (b[k] - a[k]) * (t - a[0]) / (b[0] - a[0])
print()
print(f"frame profile (the page again, its WebGL calls timed; {profiled['report']['cores']} cores): ms a frame")
print("        native    native  |  page   zyn's    WebGL (answers:  wait for  |  GPU proc  renderer |  WebGL calls  buffer    KiB    | frames")
print("window  1.1 ms    ES ms   |  ms     wasm     calls  GPU waits) next frame|  cpu ms    cpu ms   |  a frame      uploads   a frame | profiled (report)")
for w, r in enumerate(rows):
    n = r["frames"]
    if not n:
        print(f"{w + 1:6}  no frames"); continue
    span = starts[w + 1] - starts[w]
    na = native["windows"][w]["frames"]; ne = nativeEs["windows"][w]["frames"]
    nms = span / na if na else float("nan"); ems = span / ne if ne else float("nan")
    wasm = (r["wall"] - r["gl"] - r["wait"]) / n
    gpu = ren = float("nan")
    g0, g1 = cpuAt(r["first"], 1), cpuAt(r["last"], 1)
    r0, r1 = cpuAt(r["first"], 2), cpuAt(r["last"], 2)
    if g0 is not None and g1 is not None:
        gpu, ren = (g1 - g0) / n, (r1 - r0) / n
    print(f"{w + 1:6}  {nms:6.1f}  {ems:8.1f}   | {r['wall'] / n:6.1f} {wasm:6.1f}  {r['gl'] / n:7.1f}  {r['sync'] / n:7.1f}  {r['wait'] / n:10.1f}  | {gpu:8.1f}  {ren:8.1f} | {r['calls'] / n:10.0f}  {r['uploads'] / n:8.0f}  {r['bytes'] / n / 1024:8.0f} | {n:5} ({report['windows'][w]['frames']})")
top = sorted(profile["byName"].items(), key=lambda kv: -kv[1][1])[:8]
print("the whole run's most costly WebGL calls: " + ", ".join(f"{k} {v[0]} calls {v[1]:.0f} ms" for k, v in top))
print(f"profiled run: start-up {report['startup']['precalcMs']} ms, score {report['benchScore']}; "
      f"from the first animation frame to the show's start {early['wall']:.0f} ms: {early['gl']:.0f} ms in "
      f"{early['calls']} WebGL calls ({early['sync']:.0f} ms in those that wait for the GPU process), "
      f"{early['bytes'] / 1048576:.1f} MiB uploaded to buffers")
PY
