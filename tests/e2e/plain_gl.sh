#!/usr/bin/env bash
# An OpenGL without framebuffer objects (Mesa told to be 1.1 and to offer
# neither the ARB nor the EXT calls): the show draws straight into the
# window's back buffer, the frame unscaled at its place there, and a shot
# read back from the window (ZYN_SHOT_DISPLAY, in an 800 x 600 window and
# fullscreen on Xvfb's 1024 x 768, where the frame sits at 112, 84) is
# compared with the frame target's shot on the same renderer, in each of
# the ten windows. Mesa rasterises a window's own buffer upside down
# relative to a framebuffer object, so edges that pass exactly through pixel
# centres fill on their other side: a few hundred edge pixels differ (the
# figures of each frame are printed). The back buffer of the window and
# that of the off-screen pbuffer are the same bytes, which shows that the
# rest is the same. And where only the EXT calls are offered, the target is
# made with them: the same bytes as the core ones. The report's "frame"
# says which path drew. Usage: plain_gl.sh path/to/zyn (png_diff beside it)
set -uo pipefail
zyn=$1
png_diff=$(dirname "$zyn")/png_diff
source "$(dirname "$0")/../support/scripts.sh"
tmp=$(mktemp -d)
own_xvfb
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$tmp"' EXIT
export LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
no_fbo=(env MESA_GL_VERSION_OVERRIDE=1.1
  MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit")
ext_fbo=(env MESA_GL_VERSION_OVERRIDE=2.1 MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object")
# Measured: up to 2103 pixels differ (fullscreen at 62 s), a few of them by
# up to 204 in a channel (glyph edges of the boot console), PSNR 48.7 dB and
# more. Fullscreen adds a little: the raster positions the show reads back
# come from the buffer's coordinates, the frame's origin taken off again in
# float. A frame at the wrong place or a bar over it differs in tens of
# thousands.
most_pixels=4000
least_psnr=45

# shot NAME MS [env...]: a shot from one second before MS, its report's frame
shot() {
  local name=$1 t=$2
  shift 2
  "$@" "$zyn" --start $((t - 1000)) --shot "$t" "$tmp/${name}_$t.png" --report "$tmp/${name}_$t.json" \
    2>"$tmp/${name}_$t.err" || { fail "$name shot $t: $(grep -v '^Warning: extension' "$tmp/${name}_$t.err")"; return 1; }
}
path_of() { jq -r .frame "$tmp/$1.json" 2>/dev/null; }

times="8000 20000 34000 48000 62000 82000 103000 124000 145000 158000"
for t in $times; do
  pids=()
  shot target "$t" env & pids+=($!)
  shot pbuffer "$t" "${no_fbo[@]}" & pids+=($!)
  shot window "$t" "${no_fbo[@]}" ZYN_SHOT_DISPLAY=window & pids+=($!)
  shot fullscreen "$t" "${no_fbo[@]}" ZYN_SHOT_DISPLAY=fullscreen & pids+=($!)
  shot ext "$t" "${ext_fbo[@]}" ZYN_SHOT_DISPLAY=fullscreen & pids+=($!)
  wait_all "${pids[@]}"
  [ "$(path_of "target_$t")" = target ] || fail "shot $t: the default path is $(path_of "target_$t")"
  [ "$(path_of "ext_$t")" = target-ext ] || fail "shot $t with the EXT calls only: $(path_of "ext_$t")"
  cmp -s "$tmp/target_$t.png" "$tmp/ext_$t.png" || fail "shot $t: the EXT target's frame differs: $("$png_diff" "$tmp/target_$t.png" "$tmp/ext_$t.png")"
  for name in pbuffer window fullscreen; do
    [ "$(path_of "${name}_$t")" = back-buffer ] || fail "$name shot $t without framebuffer objects: $(path_of "${name}_$t")"
  done
  cmp -s "$tmp/pbuffer_$t.png" "$tmp/window_$t.png" ||
    fail "shot $t: the window's back buffer differs from the pbuffer's: $("$png_diff" "$tmp/pbuffer_$t.png" "$tmp/window_$t.png")"
  for name in window fullscreen; do
    d=$("$png_diff" "$tmp/target_$t.png" "$tmp/${name}_$t.png") || { fail "$name shot $t: no picture"; continue; }
    echo "$name back buffer at $t: $d"
    differing=$(echo "$d" | awk '{print $2}') psnr=$(echo "$d" | awk '{print $13}')
    [ "$differing" -le "$most_pixels" ] || fail "$name shot $t: $differing pixels differ from the target's frame"
    [ "$psnr" = inf ] || awk -v p="$psnr" -v b="$least_psnr" 'BEGIN { exit !(p >= b) }' ||
      fail "$name shot $t: $psnr dB from the target's frame, under $least_psnr"
  done
done

# The real show fullscreen without framebuffer objects, as the screen shows
# it (grabbed from Xvfb): black bars around the frame at 112, 84 (its own
# top and bottom 50 rows are the show's letterbox, black too), the picture
# inside it.
need ffmpeg ffmpeg
need xdotool xdotool
"${no_fbo[@]}" "$zyn" --start 20000 --report "$tmp/live.json" 2>/dev/null &
pid=$!
win=$(await_window $pid '^zyn$')
[ -n "$win" ] || fail "no fullscreen window appeared"
sleep 3
grab() { # grab X Y W H FILE: the screen's pixels there, RGB
  ffmpeg -loglevel error -y -f x11grab -video_size "$3x$4" -grab_x "$1" -grab_y "$2" -i "$DISPLAY" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 "$5"
}
grab 0 0 1024 84 "$tmp/above" && grab 0 684 1024 84 "$tmp/below" &&
  grab 0 84 112 600 "$tmp/left" && grab 912 84 112 600 "$tmp/right" && grab 112 134 800 500 "$tmp/frame" ||
  fail "the screen could not be grabbed"
for bar in above below left right; do
  size=$(stat -c %s "$tmp/$bar" 2>/dev/null || echo 0)
  [ "$size" -gt 0 ] && cmp -s -n "$size" "$tmp/$bar" /dev/zero || fail "the bar $bar the frame is not black"
done
size=$(stat -c %s "$tmp/frame" 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && ! cmp -s -n "$size" "$tmp/frame" /dev/zero || fail "the frame's place on the screen is black"
kill -INT $pid 2>/dev/null
wait $pid
[ "$(jq -r .frame "$tmp/live.json" 2>/dev/null)" = back-buffer ] || fail "the live show's report: $(jq -c .frame "$tmp/live.json" 2>&1)"

[ "$script_failures" -eq 0 ] && echo "plain_gl: the back buffer's frames are the target's but for edge pixels; the EXT target's are its bytes"
finish
