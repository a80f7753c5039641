#!/usr/bin/env bash
# The show in a browser (./build-web) against the native build, in headless
# Chromium:
#   - the digest page's start-up, mesh, texture and song lines equal
#     build/digest's (byte for byte: the same wasm arithmetic, FreeType's
#     coverage included);
#   - ?shot=MS&report: the start-up report equals the native one (steps,
#     draws, texture keys, meshes), and the frame at each of the ten still
#     times is held to a bound against the native --shot (SwiftShader and
#     llvmpipe are different rasterisers; the figures are printed);
#   - the sound the worklet plays, tapped inside the page, equals the song's
#     PCM from the start frame, from 0 and with ?start=;
#   - at device pixel ratio 2 the page draws at its canvas's device pixels:
#     a 1600 x 1200 still that, scaled down, looks as the 800 x 600 one, and
#     a show whose frame follows the window when it is resized;
#   - Escape ends the show (status 0, "ended": "escape"); a bad option is one
#     line and nothing starts; the page runs without cross-origin isolation.
# Skips (77) when emscripten, Chromium or playwright-core is missing.
#   page.sh ZYN PNG_DIFF DIGEST
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zyn=$1 png_diff=$2 digest=$3
source "$root/tests/support/scripts.sh"
for tool in emcc:emscripten chromium:chromium node:nodejs; do
  command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} is missing (package ${tool#*:}: ./setup --for test)"; exit 77; }
done
[ -d "$root/tests/web/node_modules/playwright-core" ] ||
  { echo "SKIP: playwright-core is missing in tests/web/node_modules (./setup --for test installs it from npm)"; exit 77; }
work=$(mktemp -d)
artefacts=$PWD/test-artefacts/web
servers=()
trap 'kill "${servers[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# Every check that fails prints its line and the script runs on to the end
# (check and fail of tests/support/scripts.sh).

"$root/build-web" >"$work/build.log" 2>&1 || { tail -n 20 "$work/build.log"; abort "./build-web"; }
tail -n 1 "$work/build.log"
serve() { # NAME FOLDER [--no-isolation] -> a server; its address in $work/NAME
  python3 "$root/tools/serve_web.py" "$2" "${@:3}" >"$work/$1" &
  servers+=($!)
  for _ in $(seq 50); do [ -s "$work/$1" ] && break; sleep 0.1; done
}
# The digest pages are the tests' own, beside the build; the page is served
# from its clean folder, as a viewer's server serves it.
serve digest-isolated "$root/build-browser"
serve digest-plain "$root/build-browser" --no-isolation
serve isolated "$root/build-browser/page"
serve plain "$root/build-browser/page" --no-isolation
digest_url=$(head -n 1 "$work/digest-isolated")
digest_plain=$(head -n 1 "$work/digest-plain")
url=$(head -n 1 "$work/isolated")
plain=$(head -n 1 "$work/plain")
page() { node "$root/tests/web/run_page.mjs" "$@"; }

# The page's folder and its server: exactly the page's files; gzip, a
# reload answered by the content's hash (304, no body), no folder listing,
# nothing of the build beside it; a port it cannot have is one line.
served_page() {
  diff <(ls "$root/build-browser/page") <(grep -vE '^(#|$)' "$root/dist/web/page_files.txt" | sort) &&
  python3 - "$url" "$root/tools/serve_web.py" "$root/build-browser/page" <<'PY'
import re, subprocess, sys, urllib.error, urllib.request
url, server, folder = sys.argv[1:]
def get(path, **headers):
    try:
        with urllib.request.urlopen(urllib.request.Request(url + path, headers=headers)) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, b""
status, headers, body = get("zyn.wasm", **{"Accept-Encoding": "gzip"})
tag = headers["ETag"]
again = get("zyn.wasm", **{"Accept-Encoding": "gzip", "If-None-Match": tag})
listing = get("")[2].startswith(b"<!doctype html>")  # the page, not a listing
outside = [get(p)[0] for p in ("CMakeCache.txt", "../CMakeCache.txt", "%2e%2e/CMakeCache.txt")]
port = re.search(r":(\d+)/", url).group(1)
busy = subprocess.run([sys.executable, server, folder, "--port", port], capture_output=True, text=True, timeout=10)
bad = subprocess.run([sys.executable, server, folder, "--port", "x"], capture_output=True, text=True, timeout=10)
print(f"served: zyn.wasm {len(body)} bytes gzipped ({headers['Content-Encoding']}), again {again[0]} with "
      f"{len(again[2])} bytes; the build's files: {outside}; a busy port: {busy.returncode} {busy.stderr.strip()!r}; "
      f"a bad one: {bad.returncode} {bad.stderr.strip()!r}")
ok = (status == 200 and headers["Content-Encoding"] == "gzip" and again[0] == 304 and not again[2] and listing
      and outside == [404, 404, 404] and busy.returncode == 1 and len(busy.stderr.strip().splitlines()) == 1
      and bad.returncode == 2 and len(bad.stderr.strip().splitlines()) == 1)
sys.exit(0 if ok else 1)
PY
}
check "the page's folder holds the page's files alone; its server gzips, answers a reload by the content's hash, and says in one line why a port is refused" served_page

# The digest: the 41 lines before the shots are the same bytes, from the
# threaded program (an isolated page) and from the one-thread one.
SDL_AUDIODRIVER=dummy "$digest" | head -n 41 >"$work/native-digest" &
native_digest=$!
mkdir -p "$work/web-shots" "$work/plain-shots"
node "$root/tests/web/run_digest.mjs" "$digest_url" "$work/web-shots" >"$work/web-digest" 2>"$work/web-digest.err" &
threaded_digest=$!
node "$root/tests/web/run_digest.mjs" "$digest_plain" "$work/plain-shots" >"$work/plain-digest" 2>"$work/plain-digest.err" || true
wait $threaded_digest || true
wait $native_digest || true
head -n 41 "$work/web-digest" >"$work/web-digest-41"
check "the threaded digest page's start-up, 7 mesh, 32 texture and song lines equal build/digest's ($(tail -n 1 "$work/web-digest.err"), $(wc -l <"$work/web-digest") lines)" \
  cmp -s "$work/native-digest" "$work/web-digest-41"
check "the one-thread digest page prints the same 51 lines ($(tail -n 1 "$work/plain-digest.err"))" \
  cmp -s "$work/web-digest" "$work/plain-digest"

# The ten stills, which the digest page drew (as ?shot=MS draws them), and
# the start-up report, window by window.
times="8000 20000 34000 48000 62000 82000 103000 124000 145000 158000"
shots=()
for ms in $times; do
  "$zyn" --shot "$ms" "$work/native-$ms.png" >/dev/null 2>&1 &
  shots+=($!)
done
wait "${shots[@]}" || true
for ms in $times; do
  web_shot=$work/web-shots/shot-$ms.png
  if [ ! -s "$web_shot" ]; then
    fail "no shot at $ms from the digest page"; continue
  fi
  line=$("$png_diff" "$work/native-$ms.png" "$web_shot" 2>&1) || true
  echo "shot $ms: $line"
  # Side by side for a look (native left, the page right).
  mkdir -p "$artefacts"
  ffmpeg -loglevel error -y -i "$work/native-$ms.png" -i "$web_shot" \
    -filter_complex hstack "$artefacts/shot-$ms-native-page.png" 2>/dev/null || true
  python3 - "$line" "$ms" <<'PY' || fail "shot $ms is not within the bound of the native shot"
import re, sys
mean = float(re.search(r"meanDelta (\S+)", sys.argv[1]).group(1))
psnr = re.search(r"psnr (\S+)", sys.argv[1]).group(1)
psnr = float("inf") if psnr == "inf" else float(psnr)
# Measured on SwiftShader against llvmpipe: PSNR 29.2 (103 s) to 52.1 dB
# (8 s), mean channel difference 0.14 to 1.07 (README, "In a browser").
ok = mean < 1.5 and psnr > 27.0
if not ok:
    print(f"shot {sys.argv[2]}: beyond the bound (meanDelta < 1.5, psnr > 27 dB)")
sys.exit(0 if ok else 1)
PY
done
same_shot_8000() {
  page "${url}?shot=8000&report" --out "$work/page-8000" --timeout 120 >"$work/page-8000.json" &&
    "$png_diff" "$work/page-8000/shot.png" "$work/web-shots/shot-8000.png" | grep -q "^differing 0 "
}
check "?shot=8000 draws the digest page's frame" same_shot_8000
same_report() {
  "$zyn" --shot 8000 "$work/native-report.png" --report "$work/native-report.json" >/dev/null 2>&1 &&
    python3 - "$work/native-report.json" "$work/page-8000.json" <<'PY'
import json, sys
native = json.load(open(sys.argv[1]))["startup"]
web = json.load(open(sys.argv[2]))["report"]["startup"]
for s in (native, web):
    s.pop("precalcMs")
sys.exit(0 if native == web else 1)
PY
}
check "the page's start-up report equals the native one (150 steps, 45091 draws, texture keys, meshes)" same_report

# A screen of device pixel ratio 2: the show draws at the canvas's device
# pixels. The shot at its native size (?size=native) is 1600 x 1200, and
# box-downscaled by 2 keeps the look of the page's own 800 x 600 still
# (window 3: wide lines, points, labels; the desktop's bounds for a frame
# drawn larger). The show itself: its drawing buffer and frame 1600 x 1200,
# then, with the window made 1024 x 768, 2048 x 1536 (the frame follows the
# canvas), and the picture still in step with the sound (as the hidden
# tab's bound: a loaded machine can hold the sound's thread back at the
# resize, and its output time then jumps, two resyncs, 0.66 s, seen with
# four such pages on 7 cores; the bound grows by two of the run's own
# frames, which a processor-drawn WebGL on two busy processors makes
# seconds long). About 35 s.
png_scaled=$(dirname "$zyn")/png_scaled
sharp_still() {
  page "${url}?shot=34000&size=native" --scale 2 --out "$work/sharp" --timeout 120 >"$work/sharp.json" &&
    line=$("$png_scaled" "$work/web-shots/shot-34000.png" "$work/sharp/shot.png") || return 1
  mkdir -p "$artefacts"
  # A part of the still, the 800 x 600 one blown up (left) beside the 2x one.
  ffmpeg -loglevel error -y -i "$work/web-shots/shot-34000.png" -i "$work/sharp/shot.png" -filter_complex \
    "[0]scale=1600:1200:flags=neighbor,crop=600:450:500:400[a];[1]crop=600:450:500:400[b];[a][b]hstack" \
    "$artefacts/shot-34000-1x-2x.png" 2>/dev/null || true
  python3 - "$work/sharp.json" "$line" <<'PY'
import json, re, sys
r = json.load(open(sys.argv[1]))
m = dict(re.findall(r"(\w+) (\S+)", sys.argv[2]))
print(f"ratio 2: ?shot=34000&size=native drew {' '.join(r['args'][2:4])}; box-downscaled by 2: {sys.argv[2]}")
ok = (r.get("status") == 0 and r["args"][2:4] == ["--size", "1600x1200"] and m.get("scale") == "2"
      and float(m["blurredPsnr"]) >= 34 and 0.99 <= float(m["luminance"]) <= 1.01 and m.get("bars") == "0")
sys.exit(0 if ok else 1)
PY
}
check "at device pixel ratio 2 the page's still is 1600 x 1200 and, scaled down, looks as its 800 x 600 one" sharp_still
sharp_show() {
  page "${url}?report" --scale 2 --screenshot-after 3000 --resize-after 500 --resize-to 1024x768 --escape-after 2000 \
    --out "$work/sharp-show" --timeout 120 >"$work/sharp-show.json" &&
    python3 - "$work/sharp-show.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
rep, s = r.get("report") or {}, r.get("sound") or {}
c, c2 = r.get("canvas") or {}, r.get("resizedCanvas") or {}
played_ms = s.get("played", 0) * 1000 // 44100
apart = rep.get("demoTimeEnd", 0) - played_ms
# The last picture is the one drawn at the sound's time a frame before: on a
# processor-drawn WebGL with two busy processors the last 2048 x 1536
# picture was 1.95 s behind the sound, so the bound is 500 ms and two of the
# run's own frames.
frames = sum(w.get("frames", 0) for w in rep.get("windows", []))
frame_ms = rep.get("demoTimeEnd", 0) / frames if frames else float("inf")
bound = 500 + 2 * frame_ms
print(f"ratio 2: drawing buffer {c.get('width')} x {c.get('height')}, resized {c2.get('width')} x {c2.get('height')}; "
      f"frame at the end {rep.get('frameSize')}; picture {apart:+} ms from the sound (bound {bound:.0f} ms: "
      f"{frames} frames, {frame_ms:.0f} ms a frame), "
      f"{(rep.get('sound') or {}).get('resyncs')} resyncs, missed {s.get('missed')} frames, status {r.get('status')}")
ok = (r.get("status") == 0 and (c.get("width"), c.get("height")) == (1600, 1200)
      and (c2.get("width"), c2.get("height")) == (2048, 1536)
      and rep.get("frameSize") == {"width": 2048, "height": 1536, "picture": [0, 0, 2048, 1536], "scale": 2.56}
      and abs(apart) < bound and rep["sound"]["resyncs"] <= 3)
sys.exit(0 if ok else 1)
PY
}
check "at device pixel ratio 2 the show draws at the canvas's device pixels and follows a resized window in step" sharp_show

# The sound: the first 3 s the worklet plays equal the song from the frame the
# show starts at.
"$zyn" --export-wav "$work/song.wav" >/dev/null || fail "no song: zyn --export-wav failed"
sound() { # START-MS
  local query=""
  [ "$1" -gt 0 ] && query="?start=$1"
  page "${url}${query}" --tap 132300 --escape-after 500 --out "$work/tap-$1" --timeout 180 >"$work/tap-$1.json" &&
  python3 - "$work/song.wav" "$work/tap-$1/tap.s16" "$1" "$work/tap-$1.json" <<'PY'
import json, sys, wave
song = wave.open(sys.argv[1]).readframes(10 ** 9)
tap = open(sys.argv[2], "rb").read()
start = int(sys.argv[3]) * 44100 // 1000
info = json.load(open(sys.argv[4]))
expected = song[4 * start: 4 * start + len(tap)]
# From ?start= the sound fades in over its first 5 ms (220 frames): compare
# after it.
skip = 4 * 220 if start > 0 else 0
same = tap[skip:] == expected[skip:] and len(tap) == 4 * 132300
print(f"sound from {sys.argv[3]} ms: {len(tap) // 4} frames tapped, missed {info['tap']['missed']}, equal {same}")
sys.exit(0 if same else 1)
PY
}
check "the worklet plays the song's PCM sample for sample from 0" sound 0
check "the worklet plays the song's PCM sample for sample from ?start=30000" sound 30000
check "Escape ends the show (status 0)" \
  python3 -c "import json,sys; r=json.load(open('$work/tap-30000.json')); sys.exit(0 if r['status']==0 and r['state']=='ended' else 1)"

# The browser's own autoplay rule: the page asks for a click, and the
# benchmark's start-up time leaves out the 8 s it waited for it. About 15 s.
clicked_start() {
  page "${url}?bmark&report" --click-after 8000 --escape-after 1000 --timeout 120 >"$work/click.json" &&
    python3 - "$work/click.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
ms = ((r.get("report") or {}).get("startup") or {}).get("precalcMs")
print(f"click to start: the page said {r.get('asked')!r}; clicked 8 s later; precalcMs {ms}, status {r.get('status')}")
sys.exit(0 if r.get("asked") == "click to start" and ms is not None and ms < 6000 and r.get("status") == 0 else 1)
PY
}
check "the page asks for a click, and the benchmark's start-up time leaves the wait out" clicked_start

# A page hidden behind another tab for 15 s gets no animation frames and
# draws nothing: the sound goes on (the worklet's reports give the show its
# turns), and the picture is where the sound is when the page is shown
# again. A run whose bounds fail while the machine kept the show's main
# thread waiting, ready, a second or more for a processor (hidden, or after
# its return) was starved by the machine: it says so and runs again, up to
# three tries. About 25 s a try.
hidden_once() { # TRY -> 0 within the bounds, 1 beyond them, 2 starved
  node "$root/tests/web/run_hidden.mjs" "${url}?report" --hide-after 3000 --hide-for 15000 --escape-after 3000 \
    --timeout 120 >"$work/hidden-$1.json"
  python3 - "$work/hidden-$1.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
rep, s = r.get("report") or {}, r.get("sound") or {}
played_ms = s.get("played", 0) * 1000 // 44100
apart = rep.get("demoTimeEnd", 0) - played_ms
resyncs = (rep.get("sound") or {}).get("resyncs")
def gave(phase):
    m = r.get(phase) or {}
    parts = [f"{name} ran {m[key]['ranMs']} ms, waited {m[key]['waitedMs']} ms"
             for key, name in (("mainThread", "main thread"), ("renderer", "renderer"), ("gpu", "GPU process")) if key in m]
    return "; ".join(parts) or "not measured"
print(f"hidden tab: {r.get('hidden')} for 15 s, then {r.get('shown')}; played {played_ms} ms, missed {s.get('missed')} frames, "
      f"picture at {rep.get('demoTimeEnd')} ms ({apart:+} ms from the sound), {resyncs} resyncs, "
      f"context {s.get('context')}, status {r.get('status')}{', ' + r['failure'] if 'failure' in r else ''}")
print(f"  the machine gave, hidden: {gave('machineHidden')}; shown again: {gave('machineShown')} ({r.get('cores', '?')} cores)")
ok = (r.get("hidden") == "hidden" and r.get("shown") == "visible" and r.get("status") == 0
      and played_ms > 19000 and abs(apart) < 500 and resyncs is not None and resyncs <= 3
      and s.get("missed", 10**9) < 2 * 44100 and s.get("context") == "closed")
if ok:
    sys.exit(0)
waited = max(((r.get(p) or {}).get("mainThread") or {}).get("waitedMs", 0) for p in ("machineHidden", "machineShown"))
if waited >= 1000:
    print(f"  the machine starved the page (its main thread waited {waited} ms, ready, for a processor): this run says nothing")
    sys.exit(2)
sys.exit(1)
PY
}
hidden_tab() {
  local try status
  for try in 1 2 3; do
    hidden_once $try
    status=$?
    [ $status -ne 2 ] && return $status
    [ $try -lt 3 ] && echo "hidden tab: running it again"
  done
  echo "hidden tab: the machine's load spoilt all three tries"
  return 1
}
check "a tab hidden for 15 s keeps the sound going and the picture in step; the sound is closed at the end" hidden_tab

# A bad option: one line, nothing starts.
bad_option() { # QUERY PYTHON-CONDITION
  page "${url}?$1" --timeout 30 >"$work/bad.json" &&
    python3 -c "import json,sys; r=json.load(open('$work/bad.json')); print(r['line']); sys.exit(0 if $2 else 1)"
}
check "a bad ?start= is one line on the page, status 2" bad_option "start=12x" "r['status']==2 and r['line'].startswith('zyn: ')"
check "an unknown option is one line on the page, nothing starts" bad_option "frobnicate" "r['state']=='refused'"
check "a malformed ?size= is refused before the download" bad_option "size=1600by1200" "r['state']=='refused' and '?size=' in r['line']"
check "?bmark refuses ?size= (scores compare at 800 x 600)" bad_option "bmark&size=native" "r['state']=='refused' and '?bmark' in r['line']"

# What stops the page is one line of its own: opened as a file, a program
# file the server does not give (a server gone mid-download), the WebGL
# context taken away. A few seconds each.
one_line() { # NAME URL EXPECTED-START [run_page options]
  page "$2" --timeout 60 "${@:4}" >"$work/line-$1.json" &&
    python3 - "$work/line-$1.json" "$3" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print(f"{r.get('line')!r}: {r.get('state')}, status {r.get('status')}{', ' + r['failure'] if 'failure' in r else ''}")
sys.exit(0 if r.get("state") == "ended" and (r.get("line") or "").startswith(sys.argv[2]) and "\n" not in r["line"] else 1)
PY
}
mkdir -p "$work/page-without-wasm"
cp "$root/build-browser/page/"{index.html,page.js,zyn.js} "$work/page-without-wasm/"
serve no-wasm "$work/page-without-wasm" --no-isolation
check "opened as a file, the page says it must be served" \
  one_line file "file://$root/build-browser/page/index.html" "zyn: this page must be served by a web server"
check "a program file that cannot be downloaded is one line" \
  one_line download "$(head -n 1 "$work/no-wasm")" "zyn: zyn.wasm could not be downloaded"
check "a lost WebGL context ends the run with one line" \
  one_line context "$url" "zyn: the browser took the page's WebGL context away" --lose-context-after 1000

# Without cross-origin isolation the one-thread program draws the same shot.
page "${plain}?shot=8000" --out "$work/plain-page" --timeout 120 >"$work/plain-page.json" || true
plain_program=$(python3 -c "import json; r = json.load(open('$work/plain-page.json')); print(r['program'], 'isolated' if r['crossOriginIsolated'] else 'not isolated')" 2>/dev/null) ||
  plain_program="no report from the page"
check "without cross-origin isolation the page draws the same frame ($plain_program)" \
  cmp -s "$work/plain-page/shot.png" "$work/page-8000/shot.png"
finish "web page"
