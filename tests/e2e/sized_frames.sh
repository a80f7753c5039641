#!/usr/bin/env bash
# The show drawn at a larger size keeps its look: every window's still at
# --size 1600x1200 on OpenGL 1.1, and the four of wide lines and large points
# on the ES layer (its wide lines are quads, its points sprites), box-downscaled by 2, against the same still at
# 800 x 600 on 1.1,
# each at or above 34 dB PSNR after a blur of sigma 1 (a line or a point that
# lands a pixel over is forgiven, a line left thin or a capture scaled is not)
# and with its mean luminance within 1 % (thin lines lose 11-28 %). Then a
# 1920 x 1080 shot: the 1440 x 1080 picture between black bars, and the
# report's frameSize. ZYN_SIZE_SCALES="2 4" checks 3200 x 2400 as well (about
# 10 times the processor a frame; not in ./test); ZYN_SIZE_GL="1.1" or "es"
# one path alone.
# Usage: sized_frames.sh path/to/zyn (png_scaled beside it)
set -euo pipefail
zyn=$1
png_scaled=$(dirname "$zyn")/png_scaled
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
apis=${ZYN_SIZE_GL:-1.1 es}
# On the ES layer, the stills of wide lines and large points (windows 3, 5,
# 7, 8); ZYN_SIZE_ES_TIMES=all for every one.
es_times=${ZYN_SIZE_ES_TIMES:-34000 62000 103000 124000}
blurred_bound=34
times=(8000 20000 34000 48000 62000 82000 103000 124000 145000 158000) # the stills
[ "$es_times" = all ] && es_times="${times[*]}"
failed=0

shot() { # MS FILE [SIZE [API]]
  local size=()
  [ -n "${3:-}" ] && size=(--size "$3")
  "$zyn" --gl "${4:-1.1}" "${size[@]}" --shot "$1" "$2" 2>"$2.err" ||
    { echo "FAIL: zyn --gl ${4:-1.1} ${size[*]} --shot $1: $(cat "$2.err")"; rm -f "$2"; return 1; }
}

for scale in ${ZYN_SIZE_SCALES:-2}; do
  size=$((800 * scale))x$((600 * scale))
  for t in "${times[@]}"; do
    # Side by side: most of a shot is the frames before it.
    drawn=""
    for api in $apis; do
      [ "$api" = es ] && [[ " $es_times " != *" $t "* ]] && continue
      drawn="$drawn $api"
    done
    [ -n "$drawn" ] || continue
    [ -s "$tmp/1_$t.png" ] || shot "$t" "$tmp/1_$t.png" &
    for api in $drawn; do
      shot "$t" "$tmp/${api}_${scale}_$t.png" "$size" "$api" &
    done
    wait
    [ -s "$tmp/1_$t.png" ] || exit 1
    for api in $drawn; do
      [ -s "$tmp/${api}_${scale}_$t.png" ] || { echo "FAIL: no $size shot at $t on --gl $api"; exit 1; }
      line=$("$png_scaled" "$tmp/1_$t.png" "$tmp/${api}_${scale}_$t.png")
      echo "window at $t, $size, --gl $api: $line"
      read -r _ _ _ _ _ blurred _ luminance _ bars <<<"$line"
      if ! awk -v p="$blurred" -v b="$blurred_bound" 'BEGIN { exit !(p >= b) }'; then
        echo "FAIL: the still at $t drawn at $size on --gl $api is $blurred dB (blurred) from 800 x 600's, under $blurred_bound"
        failed=1
      fi
      if ! awk -v l="$luminance" 'BEGIN { exit !(l >= 0.99 && l <= 1.01) }'; then
        echo "FAIL: the still at $t drawn at $size on --gl $api has $luminance of 800 x 600's luminance"
        failed=1
      fi
    done
  done
done

# 16:9: the picture 1440 x 1080 in the middle, 240 columns of black each side.
report=$("$zyn" --size 1920x1080 --shot 34000 "$tmp/wide.png" --report - 2>"$tmp/err") || {
  echo "FAIL: zyn --size 1920x1080 --shot: $(cat "$tmp/err")"; exit 1; }
line=$("$png_scaled" "$tmp/1_34000.png" "$tmp/wide.png")
echo "1920 x 1080: $line"
read -r _ _ _ _ _ _ _ _ _ bars <<<"$line"
[ "$bars" -eq 0 ] || { echo "FAIL: $bars pixels of the 1920 x 1080 frame's bars are not black"; failed=1; }
echo "$report" | jq -e '.frameSize == {"width": 1920, "height": 1080, "picture": [240, 0, 1440, 1080], "scale": 1.8}' >/dev/null ||
  { echo "FAIL: the report's frameSize is $(echo "$report" | jq -c .frameSize)"; failed=1; }

# A split recording at 1920 x 1080 (the shares' frames down their pipes and
# into a folder): its frames have the bars, and its first is the 800 x 600
# shot of its moment drawn larger.
"$zyn" --size 1920x1080 --start 165400 --jobs 2 --record "$tmp/frames" 2>"$tmp/err" ||
  { echo "FAIL: zyn --size 1920x1080 --record: $(tail -c 300 "$tmp/err")"; exit 1; }
shot 165400 "$tmp/1_165400.png" || exit 1
line=$("$png_scaled" "$tmp/1_165400.png" "$tmp/frames/frame_00000.png") || { echo "FAIL: the recorded frame is not 1920 x 1080"; exit 1; }
echo "recorded at 1920 x 1080: $line"
read -r _ _ _ _ _ blurred _ _ _ bars <<<"$line"
[ "$bars" -eq 0 ] || { echo "FAIL: $bars pixels of the recorded frame's bars are not black"; failed=1; }
awk -v p="$blurred" -v b="$blurred_bound" 'BEGIN { exit !(p >= b) }' ||
  { echo "FAIL: the recorded frame is $blurred dB (blurred) from its 800 x 600 shot"; failed=1; }

[ "$failed" -eq 0 ] && echo "sized_frames: every still within $blurred_bound dB (blurred) and 1 % luminance"
exit "$failed"
