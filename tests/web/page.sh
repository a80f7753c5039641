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
serve() { # NAME [--no-isolation] -> a server; its address in $work/NAME
  python3 "$root/tools/serve_web.py" "$root/build-browser" "${@:2}" >"$work/$1" &
  servers+=($!)
  for _ in $(seq 50); do [ -s "$work/$1" ] && break; sleep 0.1; done
}
serve isolated
serve plain --no-isolation
url=$(head -n 1 "$work/isolated")
plain=$(head -n 1 "$work/plain")
page() { node "$root/tests/web/run_page.mjs" "$@"; }

# The digest: the 41 lines before the shots are the same bytes, from the
# threaded program (an isolated page) and from the one-thread one.
SDL_AUDIODRIVER=dummy "$digest" | head -n 41 >"$work/native-digest" &
native_digest=$!
mkdir -p "$work/web-shots" "$work/plain-shots"
node "$root/tests/web/run_digest.mjs" "$url" "$work/web-shots" >"$work/web-digest" 2>"$work/web-digest.err" &
threaded_digest=$!
node "$root/tests/web/run_digest.mjs" "$plain" "$work/plain-shots" >"$work/plain-digest" 2>"$work/plain-digest.err" || true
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

# A bad option: one line, nothing starts.
bad_option() { # QUERY PYTHON-CONDITION
  page "${url}?$1" --timeout 30 >"$work/bad.json" &&
    python3 -c "import json,sys; r=json.load(open('$work/bad.json')); print(r['line']); sys.exit(0 if $2 else 1)"
}
check "a bad ?start= is one line on the page, status 2" bad_option "start=12x" "r['status']==2 and r['line'].startswith('zyn: ')"
check "an unknown option is one line on the page, nothing starts" bad_option "frobnicate" "r['state']=='refused'"

# Without cross-origin isolation the one-thread program draws the same shot.
page "${plain}?shot=8000" --out "$work/plain-page" --timeout 120 >"$work/plain-page.json" || true
plain_program=$(python3 -c "import json; r = json.load(open('$work/plain-page.json')); print(r['program'], 'isolated' if r['crossOriginIsolated'] else 'not isolated')" 2>/dev/null) ||
  plain_program="no report from the page"
check "without cross-origin isolation the page draws the same frame ($plain_program)" \
  cmp -s "$work/plain-page/shot.png" "$work/page-8000/shot.png"
finish "web page"
