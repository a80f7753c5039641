#!/usr/bin/env bash
# Faults that arrive during a run, injected by this script into servers it
# started itself: a private PulseAudio server (its own runtime folder and
# socket) and a private Xvfb. Each case is a command, the faults and when
# they come, the exit status, the one line on stderr, a check afterwards, and
# the longest time from the last fault to the exit.
# Usage: faults.sh path/to/zyn
set -u
zyn=$(realpath "$1")
source "$(dirname "$0")/../support/scripts.sh"
need pulseaudio pulseaudio
need pactl pulseaudio-utils
need jq jq

work=$(mktemp -d /tmp/zyn-faults.XXXXXX)
server=""
cleanup() {
  [ -n "$server" ] && { kill -CONT "$server"; kill "$server"; } 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export HOME=$work XDG_RUNTIME_DIR=$work PULSE_SERVER=unix:$work/native SDL_AUDIODRIVER=pulseaudio
own_xvfb

start_server() {
  pulseaudio -n --daemonize=no --use-pid-file=no --disable-shm=yes --exit-idle-time=-1 --realtime=no \
    --high-priority=no --log-target=stderr --log-level=error \
    -L "module-null-sink sink_name=zyn rate=44100 format=s16le channels=2" \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" 2>"$work/server.log" &
  server=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return; sleep 0.1; done
  echo "FAIL: the sound server did not start: $(cat "$work/server.log")"
  exit 1
}
start_server

fail=0
# The cases: name | status | the stderr line (an extended regex; empty for
# none) | a check afterwards | the faults, "SECONDS:WHAT,..." from zyn's start,
# or "+SECONDS:WHAT" from the moment zyn's stream is on the server (WHAT: stop
# or cont for the sound server, TERM or INT for zyn) | the most milliseconds
# from the last fault to the exit | zyn's arguments, after "--".
# A fault meant for the show counts from the stream: how long the start-up
# takes depends on the machine and on what else runs on it.
run() {
  local name=$1 want=$2 line=$3 check=$4 faults=$5 most=$6
  shift 7
  rm -f r.json
  local t0 last=0 pid rc
  t0=$(date +%s%N)
  "$zyn" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  local fault at what from=$t0 opened=""
  for fault in ${faults//,/ }; do
    at=${fault%%:*} what=${fault#*:}
    if [ "${at:0:1}" = + ]; then
      at=${at:1}
      if [ -z "$opened" ]; then
        # A minute at most, as for the exit below.
        for _ in $(seq 3000); do
          pactl list short sink-inputs 2>/dev/null | grep -q . && break
          kill -0 $pid 2>/dev/null || break
          sleep 0.02
        done
        opened=$(date +%s%N)
      fi
      from=$opened
    else
      from=$t0
    fi
    if [ "$at" != 0 ]; then
      while [ $(($(date +%s%N) - from)) -lt $(awk -v s="$at" 'BEGIN { printf "%d", s * 1e9 }') ]; do
        kill -0 $pid 2>/dev/null || break
        sleep 0.02
      done
    fi
    case $what in
      stop) kill -STOP "$server" ;;
      cont) kill -CONT "$server" ;;
      *) kill -"$what" $pid 2>/dev/null ;;
    esac
    last=$(date +%s%N)
  done
  [ "$faults" = - ] && last=$t0
  # Never wait without end: a run that hangs is killed after a minute.
  for _ in $(seq 1200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    echo "FAIL: $name: still running a minute after the fault"
    kill -9 $pid
  fi
  wait $pid
  rc=$?
  local ms=$((($(date +%s%N) - last) / 1000000))
  kill -CONT "$server" 2>/dev/null
  local text lines
  text=$(cat "$work/err")
  lines=$(printf '%s' "$text" | grep -c '')
  echo "$name: status $rc, $ms ms after the last fault${text:+, said: $text}"
  [ "$rc" -eq "$want" ] || { echo "FAIL: $name: status $rc, not $want"; fail=1; }
  [ "$ms" -le "$most" ] || { echo "FAIL: $name: $ms ms from the last fault to the exit, more than $most"; fail=1; }
  if [ -z "$line" ]; then
    [ "$lines" -eq 0 ] || { echo "FAIL: $name: stderr should be empty"; fail=1; }
  elif [ "$lines" -ne 1 ] || ! printf '%s' "$text" | grep -Eq -- "$line"; then
    echo "FAIL: $name: stderr should be one line matching /$line/"; fail=1
  fi
  eval "$check" || { echo "FAIL: $name: the check '$check' does not hold"; fail=1; }
}
ended() { [ "$(jq -r .ended r.json 2>/dev/null)" = "$1" ]; }

# A sound server that stops answering holds nothing hostage: not the open
# (the open waits 2 s, then the run fails as with no device), not a quit
# during the show, not the close at the end of the show.
run "server stopped before the start" 1 "^zyn: the sound device does not open: the sound system did not answer" \
  true 0:stop 20000 -- --window --start 160000
run "server stopped, SIGTERM while the open waits" 1 "^zyn: the sound device does not open" \
  true 0:stop,2.5:TERM 1500 -- --window --start 160000
run "server stopped during the show, then SIGTERM" 0 "" 'ended signal' \
  +1:stop,+2:TERM 1500 -- --window --start 150000 --report r.json
run "server stopped during the show, then Escape's path at the end" 0 "" 'ended end' \
  +1:stop 15000 -- --window --start 163000 --report r.json

exit $fail
