#!/usr/bin/env bash
# The real window path under Xvfb: the in-process SDL tests, then zyn --window
# ended by Escape (sent with xdotool) right after its window appears and again
# during the show; both must end with status 0.
set -u
zyn="$1"
bindir=$(dirname "$zyn")
source "$(dirname "$0")/../support/scripts.sh"
need xdotool xdotool
own_xvfb
trap 'kill $xvfb_pid 2>/dev/null' EXIT

# The in-process SDL tests. At load 80 and more an SDL test has found the
# server, which had just answered, not answering (two tests of the eight, in
# a few ms each); like zyn's own runs below they are tried once more then,
# so only a display that stays unreachable fails.
platform_tests() {
  local out; out=$(mktemp)
  if "$bindir/test_platform" >"$out" 2>&1; then rm -f "$out"; return 0; fi
  cat "$out"
  if grep -q "does not answer" "$out"; then
    rm -f "$out"
    echo "the display did not answer an SDL test; the SDL tests once more"
    "$bindir/test_platform"
    return
  fi
  rm -f "$out"
  return 1
}
check "SDL display tests" platform_tests

# Sends Escape to the zyn window once it exists, after a pause; returns zyn's status.
# On a heavily loaded machine Xvfb has now and then refused a new client; a run
# that ends at once because the display did not answer is tried once more, so
# only a display that stays unreachable fails the test.
escape_run() {
  local pause=$1
  shift
  local errors; errors=$(mktemp)
  "$zyn" "$@" 2>"$errors" &
  local pid=$!
  local win
  win=$(await_window $pid '^zyn$')
  if [ -z "$win" ]; then
    if kill -0 $pid 2>/dev/null; then
      echo "no zyn window appeared in two minutes"; kill $pid; wait $pid
    else
      wait $pid; local rc=$?
      cat "$errors" >&2
      if [ $rc -eq 1 ] && grep -q "cannot open the display" "$errors" && [ -z "${ESCAPE_RETRY:-}" ]; then
        rm -f "$errors"
        echo "the display did not answer; once more"
        ESCAPE_RETRY=1 escape_run "$pause" "$@"
        return
      fi
      echo "zyn ended with status $rc before its window appeared"
    fi
    rm -f "$errors"
    return 99
  fi
  rm -f "$errors"
  sleep "$pause"
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key --window "$win" Escape 2>/dev/null
  xdotool key Escape 2>/dev/null
  for i in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then echo "zyn did not end on Escape"; kill -9 $pid; wait $pid; return 98; fi
  wait $pid
}

escape_run 0 --window; rc=$?
[ $rc -eq 0 ] || fail "Escape at start-up gave status $rc"
escape_run 3 --window; rc=$?
[ $rc -eq 0 ] || fail "Escape during the show gave status $rc"
escape_run 2 -bmark --window; rc=$?
[ $rc -eq 0 ] || fail "Escape in benchmark mode gave status $rc"
"$zyn" --window -bmark 2>/dev/null; rc=$?
[ $rc -eq 2 ] || fail "-bmark after --window should be refused (status $rc)"

# --size native follows the window: resized with xdotool (shrunk below the
# show's size, then grown, and the other way round on the ES layer), the
# frame is made anew at the drawable's size, 800 x 600 where the picture
# would be smaller. The screen (grabbed from Xvfb) shows the 4:3 picture
# with black bars beside it, the sound keeps the picture's time (no resync),
# and Escape ends the show. Each run takes about 6 s.
need ffmpeg ffmpeg
need jq jq
sized=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$sized"' EXIT
grab() { # grab X Y W H FILE: the screen's pixels there, RGB
  ffmpeg -loglevel error -y -f x11grab -video_size "$3x$4" -grab_x "$1" -grab_y "$2" -i "$DISPLAY" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 "$5"
}
black() { local size; size=$(stat -c %s "$1" 2>/dev/null || echo 0); [ "$size" -gt 0 ] && cmp -s -n "$size" "$1" /dev/zero; }
drawn() { local size; size=$(stat -c %s "$1" 2>/dev/null || echo 0); [ "$size" -gt 0 ] && ! cmp -s -n "$size" "$1" /dev/zero; }
# follow_run NAME "W1xH1 W2xH2" FRAMESIZE [zyn's options]: the window resized
# to each size in turn (2 s each), the screen grabbed at the last, Escape;
# FRAMESIZE is the report's frameSize the run must end with.
follow_run() {
  local name=$1 sizes=$2 expected=$3 size
  shift 3
  local pid win try
  # As with the runs above, a display that did not answer a new client is
  # tried once more.
  for try in 1 2; do
    "$zyn" --size native --window --start 20000 --report "$sized/$name.json" "$@" 2>"$sized/$name.err" &
    pid=$!
    win=$(await_window $pid '^zyn$')
    [ -n "$win" ] && break
    kill $pid 2>/dev/null; wait $pid
    grep -q "does not answer" "$sized/$name.err" || break
    echo "$name: the display did not answer zyn; once more"
  done
  if [ -z "$win" ]; then
    fail "$name: no window appeared ($(head -c 300 "$sized/$name.err"))"
    return
  fi
  sleep 1
  xdotool windowmove "$win" 0 0 2>/dev/null
  for size in $sizes; do
    xdotool windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null
    sleep 2
  done
  grab 0 0 "${size%x*}" "${size#*x}" "$sized/$name.rgb" || fail "$name: the screen could not be grabbed"
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key --window "$win" Escape 2>/dev/null
  xdotool key Escape 2>/dev/null
  for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then fail "$name: did not end on Escape"; kill -9 $pid; fi
  wait $pid; local rc=$?
  [ $rc -eq 0 ] || fail "$name: status $rc ($(head -c 300 "$sized/$name.err"))"
  jq -e --argjson f "$expected" '.frameSize == $f and .ended == "escape" and .sound.resyncs == 0' \
    "$sized/$name.json" >/dev/null ||
    fail "$name: the report says $(jq -c '{frameSize, ended, resyncs: .sound.resyncs}' "$sized/$name.json" 2>&1), not frameSize $expected"
}
follow_run grown "640x480 1024x640" '{"width":1024,"height":640,"picture":[85,0,853,640],"scale":1.06667}'
# The last 1024 x 640: bars 85 and 86 pixels wide beside an 853 x 640 picture.
w=1024 h=640
crop() { # crop X W FILE OUT: columns X .. X+W-1 of every row of a 1024-wide grab
  ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -video_size ${w}x$h -i "$3" -vf "crop=$2:$h:$1:0" \
    -f rawvideo -pix_fmt rgb24 "$4"
}
crop 0 85 "$sized/grown.rgb" "$sized/left" && crop 938 86 "$sized/grown.rgb" "$sized/right" &&
  crop 85 853 "$sized/grown.rgb" "$sized/picture" || fail "the grab could not be cut"
black "$sized/left" && black "$sized/right" || fail "the bars beside the resized window's picture are not black"
drawn "$sized/picture" || fail "the resized window's picture is black"
# The ES layer, which keeps its own viewport: grown to 1024 x 768 (scale
# 1.28), then shrunk below 800 x 600, where the frame is 800 x 600, scaled down.
follow_run es_shrunk "1024x768 640x480" '{"width":800,"height":600,"picture":[0,0,800,600],"scale":1}' --gl es
drawn "$sized/es_shrunk.rgb" || fail "the shrunk ES window's picture is black"

# SIGTERM during the show: the same clean end.
"$zyn" --window & pid=$!
sleep 2; kill -TERM $pid; wait $pid; rc=$?
[ $rc -eq 0 ] || fail "SIGTERM gave status $rc"

# Escape at a random moment of every scene window (reached with --start).
for start in 0 13800 27600 41400 55200 69000 96600 110400 138000 151800; do
  pause=$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.5 + r / 32768 * 1.5 }')
  escape_run "$pause" --window --start $((start + RANDOM % 5000)); rc=$?
  [ $rc -eq 0 ] || fail "Escape in the window from $start ms gave status $rc"
done

# No sound device: status 1 and one line that says so; headless runs still work.
msg=$(SDL_AUDIODRIVER=nosuchdriver timeout 60 "$zyn" --window 2>&1); rc=$?
[ $rc -eq 1 ] || fail "a missing sound device gave status $rc"
[ "$(printf '%s\n' "$msg" | wc -l)" -eq 1 ] && printf '%s' "$msg" | grep -q "sound" ||
  fail "a missing sound device said: $msg"
# ALSA with a configuration it cannot read fails on any machine, and prints
# its own lines unless they are kept off the terminal: still one line.
msg=$(ALSA_CONFIG_PATH=/nonexistent/alsa.conf SDL_AUDIODRIVER=alsa timeout 60 "$zyn" --window 2>&1); rc=$?
[ $rc -eq 1 ] && [ "$(printf '%s\n' "$msg" | wc -l)" -eq 1 ] ||
  fail "ALSA without its configuration gave status $rc and said: $msg"
SDL_AUDIODRIVER=nosuchdriver "$zyn" --headless --start 165000 >/dev/null 2>&1; rc=$?
[ $rc -eq 0 ] || fail "--headless without a sound device gave status $rc"

# A monitor that is not there: status 1 and one line, before any sound.
msg=$(timeout 60 "$zyn" --display 5 2>&1); rc=$?
[ $rc -eq 1 ] || fail "--display 5 with one monitor gave status $rc"
[ "$(printf '%s\n' "$msg" | wc -l)" -eq 1 ] && printf '%s' "$msg" | grep -q "no display 5" ||
  fail "--display 5 said: $msg"

finish "e2e window"
