#!/usr/bin/env bash
# The show on a Wayland compositor: weston, started by this script with its
# X11 backend inside the script's own Xvfb (keys come through xdotool into
# that Xvfb; shots through weston-screenshooter, which weston allows with
# --debug), zyn on SDL's Wayland video. A window and fullscreen, Escape and
# the report; then the faults: the compositor killed, a compositor without
# an input seat (weston's headless backend), and a stopped compositor with a
# quit signal.
# Usage: wayland_window.sh path/to/zyn
set -u
zyn=$(realpath "$1")
source "$(dirname "$0")/../support/scripts.sh"
need weston weston
need weston-screenshooter weston
need xdotool xdotool
need ffmpeg ffmpeg
need jq jq

work=$(mktemp -d /tmp/zyn-wayland.XXXXXX)
compositor=""
cleanup() {
  [ -n "$compositor" ] && { kill -CONT "$compositor"; kill "$compositor"; } 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export HOME=$work XDG_RUNTIME_DIR=$work/run SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy
mkdir -m 700 "$XDG_RUNTIME_DIR"
own_xvfb

# A compositor of the script's own on a socket of its own: BACKEND, and the
# output's size.
start_weston() {
  local socket=wl-$1
  rm -f "$XDG_RUNTIME_DIR/$socket"
  weston --backend="$1-backend.so" --socket="$socket" --width=1280 --height=720 --idle-time=0 --debug \
    --log="$work/weston.log" >/dev/null 2>&1 &
  compositor=$!
  for _ in $(seq 600); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || abort "weston ($1) did not start: $(cat "$work/weston.log")"
  export WAYLAND_DISPLAY=$socket
}
stop_weston() {
  kill -CONT "$compositor" 2>/dev/null
  kill "$compositor" 2>/dev/null
  wait "$compositor" 2>/dev/null
  compositor=""
}

# The brightest grey value (0 to 255) in a W:H:X:Y crop of a PNG.
brightest() {
  ffmpeg -v error -i "$1" -vf "crop=$2,format=gray" -f rawvideo - | od -An -v -tu1 | tr -s ' ' '\n' |
    sort -n | tail -1
}

# A shot of the compositor's output, as shot.png.
shoot() {
  rm -f wayland-screenshot*.png shot.png
  weston-screenshooter >/dev/null 2>&1
  local made
  made=$(ls wayland-screenshot*.png 2>/dev/null | head -1)
  [ -n "$made" ] && mv "$made" shot.png
}

# Fullscreen: the frame fills the output's height at 4:3 (960 x 720 in
# 1280 x 720), black bars left and right; the compositor's own panel is
# covered. Waits up to two minutes for the first frame.
fullscreen_shows() {
  local _
  for _ in $(seq 240); do
    kill -0 "$1" 2>/dev/null || return 1
    if shoot && [ "$(brightest shot.png 160:720:0:0)" = 0 ] && [ "$(brightest shot.png 160:720:1120:0)" = 0 ] &&
       [ "$(brightest shot.png 960:720:160:0)" -gt 0 ]; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Escape, pressed until the run ends (keys before the window has the focus
# go nowhere).
press_escape_until_end() {
  local _
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || return 0
    xdotool key Escape 2>/dev/null
    sleep 0.2
  done
}

# The end of a run: status, one line (or none) on stderr, the report's end.
ends() {
  local name=$1 rc=$2 want=$3 line=$4 ended=$5 text lines
  text=$(cat err)
  lines=$(printf '%s' "$text" | grep -c '')
  echo "$name: status $rc${text:+, said: $text}, report: $(jq -c .ended r.json 2>/dev/null)"
  [ "$rc" -eq "$want" ] || fail "$name: status $rc, not $want"
  if [ -z "$line" ]; then
    [ "$lines" -eq 0 ] || fail "$name: stderr should be empty"
  elif [ "$lines" -ne 1 ] || ! printf '%s' "$text" | grep -Eq -- "$line"; then
    fail "$name: stderr should be one line matching /$line/"
  fi
  [ "$(jq -r .ended r.json 2>/dev/null)" = "$ended" ] || fail "$name: the report should say ended \"$ended\""
}

start_weston x11

# A window: up, Escape, status 0, nothing on stderr.
rm -f r.json
"$zyn" --window --start 150000 --report r.json 2>err &
pid=$!
press_escape_until_end $pid
wait $pid
ends "window, Escape" $? 0 "" escape

# Fullscreen, 4:3 in the 16:9 output, then Escape.
rm -f r.json
"$zyn" --start 150000 --report r.json 2>err &
pid=$!
fullscreen_shows $pid || fail "fullscreen: no 4:3 frame between black bars in 1280 x 720 (kept as fullscreen.png)"
[ -f shot.png ] && cp shot.png "$work/fullscreen.png"
press_escape_until_end $pid
wait $pid
ends "fullscreen, Escape" $? 0 "" escape

# The compositor killed during the show: one line, status 1, failure.
rm -f r.json
"$zyn" --start 150000 --report r.json 2>err &
pid=$!
fullscreen_shows $pid || fail "compositor killed: the show did not come up"
kill -9 "$compositor"
wait "$compositor" 2>/dev/null
compositor=""
wait $pid
ends "compositor killed" $? 1 "^zyn: the display went away: the connection to the Wayland compositor broke" failure

# A stopped compositor holds the swap; SIGTERM still ends the run within
# about a second.
start_weston x11
rm -f r.json
"$zyn" --start 150000 --report r.json 2>err &
pid=$!
fullscreen_shows $pid || fail "compositor stopped: the show did not come up"
kill -STOP "$compositor"
sleep 1
t0=$(date +%s%N)
kill -TERM $pid
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
ms=$((($(date +%s%N) - t0) / 1000000))
kill -0 $pid 2>/dev/null && { fail "compositor stopped: still running 10 s after SIGTERM"; kill -9 $pid; }
wait $pid
ends "compositor stopped, then SIGTERM ($ms ms)" $? 1 "^zyn: the display did not answer within 1 s of the quit signal$" signal
[ "$ms" -le 2500 ] || fail "compositor stopped: $ms ms from SIGTERM to the end"
stop_weston

# A compositor without an input seat: refused with one line, no crash.
start_weston headless
rm -f r.json
"$zyn" --window --start 160000 --report r.json 2>err
ends "compositor without a seat" $? 1 "^zyn: cannot open the display: the Wayland compositor offers no input seat" failure
stop_weston

finish "e2e wayland window"
