#!/usr/bin/env bash
# The show through the fixed-function layer on OpenGL ES 3 against the show
# on OpenGL 1.1, on the same renderer: `zyn --gl es --shot MS` and `zyn
# --shot MS` at every window's still time and 1.5 s into the windows that
# start on states the scene before left (the blending and depth function of
# windows 2, 4, 6, 8 and 9), compared pixel by pixel.
# Each frame must stay at or above 45 dB PSNR with at most 8 pixels that differ
# by more than 2 in a channel (a visible difference is more); the figures of
# every frame are printed (how many pixels differ, by how much). Today 12 of
# the 15 are identical and the others differ in one or two pixels. And `--gl es --report -`
# reports "gl": "es3". Usage: gles_frames.sh path/to/zyn (png_diff beside it)
set -euo pipefail
zyn=$1
png_diff=$(dirname "$zyn")/png_diff
source "$(dirname "$0")/../support/scripts.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bound=45
visible=8

# clang-format off
times=(
   8000 20000 34000 48000 62000 82000 103000 124000 145000 158000 # the stills
  15300 42900 70500 111900 139500                                 # early frames
)
# clang-format on
identical=0
for t in "${times[@]}"; do
  # The two side by side: most of a shot is the frames before it, on one core.
  "$zyn" --shot "$t" "$tmp/gl_$t.png" 2>"$tmp/gl_err" &
  gl=$!
  "$zyn" --gl es --shot "$t" "$tmp/es_$t.png" 2>"$tmp/es_err" || abort "zyn --gl es --shot $t: $(cat "$tmp/es_err")"
  wait "$gl" || abort "zyn --shot $t: $(cat "$tmp/gl_err")"
  d=$("$png_diff" "$tmp/gl_$t.png" "$tmp/es_$t.png")
  echo "window at $t: $d"
  psnr=$(echo "$d" | awk '{print $13}')
  over2=$(echo "$d" | awk '{print $15}')
  [ "$psnr" = inf ] && identical=$((identical + 1)) && continue
  [ "$over2" -le "$visible" ] || fail "the frame at $t has $over2 pixels more than 2 steps from 1.1's"
  awk -v p="$psnr" -v b="$bound" 'BEGIN { exit !(p >= b) }' || fail "the frame at $t is $psnr dB from 1.1's, under $bound"
done
echo "$identical of ${#times[@]} frames identical"

report=$("$zyn" --gl es --headless --no-vsync --start 165500 --report - 2>"$tmp/err") ||
  abort "zyn --gl es --headless: $(cat "$tmp/err")"
echo "$report" | jq -e '.gl == "es3"' >/dev/null || fail "the report of --gl es says $(echo "$report" | jq -c .gl)"

[ "$script_failures" -eq 0 ] && echo "gles_frames: every frame within $bound dB and $visible pixels"
finish
