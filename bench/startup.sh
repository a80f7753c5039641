#!/usr/bin/env bash
# Start-up cost of one or more builds side by side: wall and processor time
# (user + sys) of `zyn --headless --no-vsync --start 165500`, that is the whole
# precalculation and the last 100 ms of the show (drawn as fast as the
# renderer goes: some 80 frames with every processor busy), or with -s MS
# from another moment (-s 165599 draws one frame: start-up alone), first on
# the machine as it
# is, then with one busy process per processor beside it, twice: started from
# this script ("loaded": the scheduler weighs every thread alike, so the
# show's serial stretches get half a processor) and started in a session of
# their own ("loaded-apart": the scheduler weighs the two sessions alike, as
# it does with a build or a game running in another terminal or desktop
# program). The builds take
# turns run by run, so a change in the machine's load hits them alike; the
# load average is printed before each part.
#
# On a machine that others share, -i P makes every quiet round wait (up to a
# minute) for a moment in which P percent of the processors were idle over
# the last 0.3 s; the idle share seen before the rounds is printed.
#
#   bench/startup.sh [-n runs] [-i idle%] [-s MS] ZYN [ZYN ...]   (default 7 runs, median shown)
set -eu
runs=7
startMs=165500
idleWanted=0
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    -i) idleWanted=$2; shift 2 ;;
    -s) startMs=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: bench/startup.sh [-n runs] [-i idle%] [-s MS] ZYN [ZYN ...]" >&2; exit 2; }
export SDL_AUDIODRIVER=dummy
cores=$(nproc)          # the processors this process may use
machine=$(nproc --all)  # the machine's
work=$(mktemp -d)
busy=()
stopBusy() {
  # The busy processes of the other session, by the session's number (that
  # of its leader, the setsid'd shell).
  if [ -n "${apart:-}" ]; then pkill -s "$apart" 2>/dev/null || true; fi
  apart=""
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stopBusy; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# One start-up; appends "wall user sys" to $work/<build index>.
measure() {
  local TIMEFORMAT='%R %U %S'
  { time "$2" --headless --no-vsync --start "$startMs" >/dev/null 2>&1; } 2>>"$work/$1"
}

# Percent of processor time idle over the next 0.3 s.
idleNow() {
  local a b
  read -r _ a1 a2 a3 a4 a5 a6 a7 a8 _ </proc/stat
  sleep 0.3
  read -r _ b1 b2 b3 b4 b5 b6 b7 b8 _ </proc/stat
  a=$((b1 + b2 + b3 + b4 + b5 + b6 + b7 + b8 - a1 - a2 - a3 - a4 - a5 - a6 - a7 - a8))
  b=$((b4 + b5 - a4 - a5))
  echo $((a > 0 ? 100 * b / a : 0))
}

# Waits (a minute at most) until idleNow reaches $idleWanted; records it.
waitIdle() {
  local idle tries=0
  idle=$(idleNow)
  while [ "$idle" -lt "$idleWanted" ] && [ $tries -lt 200 ]; do
    idle=$(idleNow)
    tries=$((tries + 1))
  done
  echo "$idle" >>"$work/idle"
}

# Median of wall, of user + sys, and of user and sys alone over the runs.
summary() {
  awk '{ w[NR] = $1; c[NR] = $2 + $3; u[NR] = $2; s[NR] = $3 }
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    END { n = NR; printf "wall %.2f s  cpu %.2f s (user %.2f, sys %.2f)", median(w, n), median(c, n), median(u, n), median(s, n) }' "$1"
}

part() {
  local label=$1 i b
  rm -f "$work"/*
  read -r l1 l5 _ </proc/loadavg
  for ((i = 0; i < runs; ++i)); do
    [ "$label" = quiet ] && [ "$idleWanted" -gt 0 ] && waitIdle
    b=0
    for zyn in "${builds[@]}"; do
      measure $b "$zyn"
      b=$((b + 1))
    done
  done
  local seen=""
  [ -f "$work/idle" ] && seen=", idle $(sort -n "$work/idle" | head -1)% or more before each round"
  b=0
  for zyn in "${builds[@]}"; do
    printf "start-up %-12s %-28s %s  [--start %s, median of %d, load %s/%s before%s, cores %d of %d]\n" \
      "$label" "$zyn" "$(summary "$work/$b")" "$startMs" "$runs" "$l1" "$l5" "$seen" "$cores" "$machine"
    b=$((b + 1))
  done
}

builds=("$@")
part quiet
for ((i = 0; i < cores; ++i)); do
  timeout 600 sh -c 'while :; do :; done' &
  busy+=($!)
done
sleep 1
part loaded
stopBusy
# One session (and so one scheduling group) for all the busy processes.
setsid sh -c 'for i in $(seq "$1"); do timeout 600 sh -c "while :; do :; done" & done; wait' sh "$cores" &
apart=$!
busy+=($!)
sleep 1
part loaded-apart
stopBusy
