#!/usr/bin/env bash
# Faults that arrive during a run, injected by this script into servers it
# started itself: a private PulseAudio server (its own runtime folder and
# socket) and a private Xvfb. Each case is a command, the faults and when
# they come, the exit status, the one line on stderr, a check afterwards, and
# the longest time from the last fault to the exit.
# Usage: faults.sh path/to/zyn
# ZYN_FAULT_CASES=REGEX runs only the cases whose names match (measurements).
set -u
zyn=$(realpath "$1")
bindir=$(dirname "$zyn")
source "$(dirname "$0")/../support/scripts.sh"
need pulseaudio pulseaudio
need pactl pulseaudio-utils
need parec pulseaudio-utils
need jq jq
need xauth xauth
need xdotool xdotool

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
  abort "the sound server did not start: $(cat "$work/server.log")"
}
start_server

# Waits (up to 10 s) until PID has ended (a zombie counts); prints the
# milliseconds that took.
gone_ms() {
  local t=$(date +%s%N) state
  for _ in $(seq 500); do
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || break
    [ -z "$state" ] || [ "$state" = Z ] && break
    sleep 0.02
  done
  echo $((($(date +%s%N) - t) / 1000000))
}

# The cases: name | status | the stderr line (an extended regex; empty for
# none) | a check afterwards (for holds of tests/support/scripts.sh: simple
# commands joined by &&; a longer one is a function beside its case) | the faults, "SECONDS:WHAT,..." from zyn's start
# (WHAT: stop, cont or kill for the sound server; killx or stopx for the X
# server; closew: another program destroys zyn's window;
# STOP, CONT, TERM or INT for zyn), where "playing" makes the later times count from the moment
# the show's sound reaches the server; "-" for none) | the most
# milliseconds from the last fault to the exit | zyn's arguments, after "--".
# A run that the machine spoilt says nothing of zyn, and is run again (up to
# three tries), saying why:
# - the recorder that marks the first sound was starved (a read came 200 ms
#   and more after the one before, while the sound server ran) and the run
#   took longer than its bound: a machine that held the recorder back held
#   the show's sound and picture too;
# - the show had ended before a fault it was meant to meet was sent (this
#   script was held back);
# - after a fault of the X server's, zyn wrote its report (its last act)
#   within the bound, and only the time this script saw was beyond it;
# - a sound server that the case stopped was running again when zyn ended
#   (something outside this script continued it: the case never met its
#   fault).
# A try that fails without any of these has failed.
run() {
  local try
  for try in 1 2 3; do
    run_once "$@"
    case $? in
      0) return 0 ;;
      1) for problem in "${problems[@]}"; do fail "$problem"; done; return 0 ;;
    esac
    [ $try -lt 3 ] || break
    echo "$1: running it again"
    # The next try meets its faults afresh: servers of its own again where
    # this one killed or stopped them.
    [ -n "$server" ] || start_server
    if [ $x_faulted -eq 1 ]; then
      kill -CONT "$xvfb_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null
      own_xvfb
    fi
  done
  fail "$1: spoilt by the machine in all three tries"
}

# One try of a case: status 0 when it holds, 1 when it failed (the reasons in
# problems), 2 when the machine spoilt it (said why).
run_once() {
  local name=$1 want=$2 line=$3 check=$4 faults=$5 most=$6
  shift 7
  [[ $name =~ ${ZYN_FAULT_CASES:-.} ]] || return 0
  problems=()
  rm -f r.json
  local t0 last=0 pid rc watcher="" recorder="" came_late=0 server_held=0 server_stopped=0
  x_faulted=0
  rm -f heard_at watched
  if [[ "$faults" == playing* ]]; then
    # The first sound that reaches the sink: the show's music has started.
    # The recorder is this run's own, ended by its id: another run's recorder
    # of a sink of the same name is not this one.
    rm -f heard.fifo; mkfifo heard.fifo
    timeout 120 parec -d zyn.monitor --latency-msec=10 --raw --format=s16le --channels=2 --rate=44100 \
      >heard.fifo 2>/dev/null &
    recorder=$!
    "$bindir/sound_lag" watch heard_at <heard.fifo >watched &
    watcher=$!
  fi
  t0=$(date +%s%N)
  "$zyn" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  local fault at what anchor=$t0 x_took=""
  for fault in ${faults//,/ }; do
    [ "$fault" = - ] && continue # no fault: the run meets what the test set up
    if [ "$fault" = playing ]; then
      # From here on the times count from the moment the show's sound
      # reaches the server (start-up takes longer on a busy machine).
      for _ in $(seq 1200); do
        [ -s heard_at ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.02
      done
      anchor=$(cat heard_at 2>/dev/null || date +%s%N)
      continue
    fi
    at=${fault%%:*} what=${fault#*:}
    if [ "$at" != 0 ]; then
      local due=$((anchor + $(awk -v s="$at" 'BEGIN { printf "%d", s * 1000 }') * 1000000))
      while [ "$(date +%s%N)" -lt $due ]; do
        kill -0 $pid 2>/dev/null || break
        sleep 0.02
      done
    fi
    kill -0 $pid 2>/dev/null || came_late=1
    case $what in
      stop) kill -STOP "$server"; server_held=1 server_stopped=1 ;;
      cont) kill -CONT "$server"; server_held=0 ;;
      kill) kill -9 "$server"; wait "$server" 2>/dev/null; server=""; server_held=0 ;;
      # The times count from the moment the X server is gone, not from the
      # signal: on two busy processors its own shutdown took seconds.
      killx) kill "$xvfb_pid"; x_took=$(gone_ms "$xvfb_pid"); x_faulted=1 ;;
      stopx) kill -STOP "$xvfb_pid"; x_faulted=1 ;;
      closew) xdotool windowclose "$(window_of $pid zyn)"; x_faulted=1 ;;
      *) kill -"$what" $pid 2>/dev/null ;;
    esac
    last=$(date +%s%N)
  done
  [ "$faults" = - ] && last=$t0
  # Never wait without end: a run that hangs is killed after a minute.
  for _ in $(seq 1200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    problems+=("$name: still running a minute after the fault")
    kill -9 $pid
  fi
  wait $pid
  rc=$?
  local ms=$((($(date +%s%N) - last) / 1000000))
  # After a fault of the X server's zyn writes its report and ends at once
  # (nothing is closed): the report's time is its own end, where this
  # script may see the end later on a machine that held it back.
  local report_ms=""
  [ $x_faulted -eq 1 ] && [ -f r.json ] && report_ms=$((($(stat -c %.9Y r.json | tr -d .) - last) / 1000000))
  # A server stopped by this case is still stopped now (state T).
  local server_state=""
  [ $server_held -eq 1 ] && server_state=$(awk '{ print $3 }' "/proc/$server/stat" 2>/dev/null)
  [ -n "$watcher" ] && { kill "$recorder" 2>/dev/null; wait "$recorder" "$watcher" 2>/dev/null; }
  [ -n "$server" ] && kill -CONT "$server" 2>/dev/null
  local text lines gap=0 starved=0
  if [ -s watched ]; then
    gap=$(sed -n 's/.*longest_gap_ms=\([0-9]*\).*/\1/p' watched)
    starved=$(sed -n 's/.*starved_ms=\([0-9]*\).*/\1/p' watched)
  fi
  text=$(cat "$work/err")
  lines=$(printf '%s' "$text" | grep -c '')
  echo "$name: status $rc, $ms ms after the last fault${x_took:+ (the X server took $x_took ms to go)}${report_ms:+ (its report written $report_ms ms after)}${text:+, said: $text}${watcher:+; longest read gap of the recorder $gap ms, $starved ms starved}"
  [ "$rc" -eq "$want" ] || problems+=("$name: status $rc, not $want")
  [ "$ms" -le "$most" ] || problems+=("$name: $ms ms from the last fault to the exit, more than $most")
  if [ -z "$line" ]; then
    [ "$lines" -eq 0 ] || problems+=("$name: stderr should be empty")
  elif [ "$lines" -ne 1 ] || ! printf '%s' "$text" | grep -Eq -- "$line"; then
    problems+=("$name: stderr should be one line matching /$line/")
  fi
  if ! holds "$check"; then
    local report
    report=$(jq -c '{ended, sound}' r.json 2>/dev/null)
    problems+=("$name: the check '$check' does not hold (report: $report)")
  fi
  [ ${#problems[@]} -eq 0 ] && return 0
  if [ $server_held -eq 1 ] && [ "$server_state" != T ]; then
    echo "$name: the sound server it stopped was running again when zyn ended (state ${server_state:-gone}): something outside this script continued it, and this run says nothing"
    return 2
  fi
  if [ "$ms" -gt "$most" ] && [ -n "$report_ms" ] && [ "$report_ms" -le "$most" ] && [ ${#problems[@]} -eq 1 ]; then
    echo "$name: zyn wrote its report and ended $report_ms ms after the fault; this script saw the end $ms ms after it (the machine held the script back): this run says nothing"
    return 2
  fi
  if [ $came_late -eq 1 ]; then
    echo "$name: the show had ended before its fault was sent (the machine held this script back): this run says nothing"
    return 2
  fi
  if [ "$ms" -gt "$most" ] && [ $server_stopped -eq 0 ] && [ "${gap:-0}" -ge 200 ]; then
    echo "$name: the recorder was starved (a read came $gap ms after the one before; $starved ms in all): the machine held the show back too, and this run says nothing"
    return 2
  fi
  return 1
}
ended() { [ "$(jq -r .ended r.json 2>/dev/null)" = "$1" ]; }
sound() { jq -e ".sound | $1" r.json >/dev/null 2>&1; }

# A sound server that stops answering holds nothing hostage: not the open
# (the open waits 2 s, then the run fails as with no device), not a quit
# during the show and the close that follows it (the same close as after
# Escape or the end of the show).
run "server stopped before the start" 1 "^zyn: the sound device does not open: the sound system did not answer" \
  'ended failure' 0:stop 20000 -- --window --start 160000 --report r.json
run "server stopped, SIGTERM while the open waits" 1 "^zyn: the sound device does not open" \
  'ended signal' 0:stop,2.5:TERM 1500 -- --window --start 160000 --report r.json
run "server stopped during the show, then SIGTERM" 0 "" 'ended signal' \
  playing,1:stop,1.5:TERM 2000 -- --window --start 150000 --report r.json

# A pause (the process stopped for 5 s, as a debugger or a suspend does): the
# picture takes its time back from the sound, so the show ends when the song
# does, 13.6 s of song after the pause (the picture alone would end 5 s
# sooner).
resynced_to_the_end() { ended end && sound ".resyncs >= 1 and .lost == null" && [ "$ms" -ge 12000 ]; }
run "zyn stopped for 5 s and continued" 0 "" resynced_to_the_end \
  playing,2:STOP,7:CONT 20000 -- --window --start 150000 --report r.json
# A server that hangs for longer than 5 s has lost the show's sound: one
# line, and the show goes on silent on its own clock, to the end (up to then
# the picture waits for the sound).
lost_untaken() { ended end && sound '.lost | startswith("it took no sound")'; }
run "server stopped for 8 s during the show" 0 "^zyn: the sound device stopped: it took no sound for 5 s" \
  lost_untaken playing,1:stop,9:cont 15000 -- --window --start 150000 --report r.json
# A server that dies: the same, with SDL's reason. The show has 15 s left when
# the sound is first heard: on a loaded machine that moment reaches this
# script seconds late, and a shorter run had ended before its fault.
lost_closed() { ended end && sound '.lost | startswith("the sound system closed it")'; }
run "server killed during the show" 0 "^zyn: the sound device stopped: the sound system closed it" \
  lost_closed playing,2:kill 15000 -- --window --start 150000 --report r.json
[ -n "$server" ] || start_server # the case above killed it

# The X server killed during the show: one line, status 1, and the report
# (the next X call finds the connection gone; the time counts from the
# server's end: on two busy processors its shutdown took up to 5 s).
main_display=$DISPLAY main_xvfb=$xvfb_pid
own_xvfb # this case's own, to kill
run "X server killed during the show" 1 "^zyn: the display went away: the connection to the X server :[0-9]+ broke" \
  'ended failure' playing,1:killx 5000 -- --window --start 150000 --report r.json
kill "$xvfb_pid" 2>/dev/null # killed by the case, unless it was left out

# Another program destroys the window (the next swap draws to nothing: a
# protocol error, BadDrawable): one line, status 1, and the report.
own_xvfb
run "window destroyed by another program" 1 \
  "^zyn: the display went away: the X server refused a request of the window's \(BadDrawable" \
  'ended failure' playing,1:closew 5000 -- --window --start 150000 --report r.json
kill "$xvfb_pid"
# A stopped X server holds the swap; a quit signal still ends the run, a
# second after it, with one line and the report (without the watch it waited
# for the server: the minute below). Alone it takes 1.1 s; in a full ./test
# on 8 busy processors the end of such a process took up to 8.5 s.
own_xvfb
run "X server stopped, then SIGTERM" 1 "^zyn: the display did not answer within 1 s of the quit signal$" \
  'ended signal' playing,1:stopx,1.5:TERM 15000 -- --window --start 150000 --report r.json
kill -CONT "$xvfb_pid"
kill "$xvfb_pid"

# A server that refuses the connection (its own cookie, and the client's
# XAUTHORITY holding another or none) is told apart from one that does not
# answer, with the X library's reason in the one line, not beside it.
xauth -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$(mcookie)" 2>/dev/null
numbers=$work/auth.display
Xvfb -displayfd 9 -auth "$work/server.auth" -screen 0 1024x768x24 -nolisten tcp 9>"$numbers" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 600); do grep -qE '^[0-9]+$' "$numbers" 2>/dev/null && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$numbers")
xauth -f "$work/wrong.auth" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$(mcookie)" 2>/dev/null
XAUTHORITY=$work/wrong.auth run "X server refuses: a wrong cookie" 1 \
  "^zyn: cannot open the display: the X server at DISPLAY=:[0-9]+ refused the connection \(Invalid MIT-MAGIC-COOKIE-1 key\); is XAUTHORITY right\?$" \
  'ended failure' - 5000 -- --window --start 165000 --report r.json
XAUTHORITY=$work/none.auth run "X server refuses: no cookie" 1 \
  "^zyn: cannot open the display: the X server at DISPLAY=:[0-9]+ refused the connection \(Authorization required.*\)" \
  true - 5000 -- --window --start 165000
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
export DISPLAY=$main_display
xvfb_pid=$main_xvfb

# Memory: under `ulimit -v` an allocation of the show's fails first, and the
# run ends with its one line, its report and nothing left behind, alone and
# split. The limit that gets there depends on the threads the process maps
# (about 8 MB of stack each): with the renderer held to 2 threads,
# 640 to 800 MB of address space end in our allocation on 2 and on 13
# processors alike (500 to 620 MB fail in Mesa's context or frame target,
# and 850 MB on 2 processors is enough for the show), so the row takes the
# middle.
printf '#!/bin/sh\nulimit -v %d || exit 99\nexec "%s" "$@"\n' $((700 * 1024)) "$zyn" >"$work/limited"
chmod +x "$work/limited"
LP_NUM_THREADS=2 zyn=$work/limited run "no memory: ulimit -v 700 MB, headless" 1 "^zyn: not enough memory: an allocation failed$" \
  'ended failure' - 30000 -- --headless --start 165000 --report r.json
failed_leaving_nothing() { ended failure && [ -z "$(ls -A | grep -E "x.mkv|partial")" ]; }
LP_NUM_THREADS=2 zyn=$work/limited run "no memory: ulimit -v 700 MB, split recording" 1 \
  "^zyn: a recording process failed: not enough memory: an allocation failed; nothing was written to x.mkv$" \
  failed_leaving_nothing - 30000 -- --fps 5 --start 165000 --jobs 2 --record x.mkv --report r.json

finish
