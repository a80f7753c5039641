#!/usr/bin/env bash
# Picture and sound in step on a real sound server: a private PulseAudio
# server with one null sink, whose monitor parec records while zyn --window
# plays under Xvfb, once from the start and once from 16 s before the end
# (--start). sound_lag finds where the recording lies in --export-wav by
# cross-correlation, checks that it matches sample for sample (the fade-in of
# a start in the middle of the song only softens), and measures how far the
# sound lags the picture's clock, which the run's report gives (its music
# start). Both runs must lag by at most 20 ms and lose nothing.
#
# ZYN_SOUND_DRIVER=alsa plays through ALSA's pulse plugin instead of SDL's
# PulseAudio driver (a private asoundrc points the default device at the
# server); ZYN_SOUND_RUNS=N repeats the pair N times (measurements).
set -u
zyn="$1"
bindir=$(dirname "$zyn")
driver=${ZYN_SOUND_DRIVER:-pulseaudio}
runs=${ZYN_SOUND_RUNS:-1}
source "$(dirname "$0")/../support/scripts.sh"
need pulseaudio pulseaudio
need parec pulseaudio-utils
need pactl pulseaudio-utils
need jq jq

work=$(mktemp -d /tmp/zyn-heard.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill $p 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${ZYN_SOUND_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# The server: private runtime folder and socket, no configuration of the
# system or the user (-n, and a home of its own), no other modules, and it
# ends by itself a while after its last client should the test be killed.
# Shared memory is off: with memfd blocks passed among three clients the
# server can abort on an assertion (a known fault of that path). Rewinds are
# off: a rewound sink renders some frames twice, and its monitor records both.
export HOME=$work XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse PULSE_CLIENTCONFIG=/dev/null
export PULSE_SERVER=unix:$work/pulse/native
mkdir -p $work/pulse
pulseaudio -n --daemonize=no --use-pid-file=no --disable-shm=yes --exit-idle-time=30 --realtime=no --high-priority=no \
  --log-target=stderr --log-level=error \
  -L "module-null-sink sink_name=zyn rate=44100 format=s16le channels=2 norewinds=1" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" 2>$work/server.log &
pids+=($!)
for i in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || abort "the sound server did not start: $(cat $work/server.log)"

if [ "$driver" = alsa ]; then
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > $work/.asoundrc
fi

own_xvfb
pids+=($xvfb_pid)

SDL_AUDIODRIVER=dummy "$zyn" --export-wav $work/song.wav || abort "--export-wav"

# One recorded run: zyn --window with the given --start, stopped by SIGTERM
# once `seconds` of the show have played (or ended by itself). Prints the
# lag in ms; a FAIL line when the sound did not match.
record_run() {
  local name=$1 start=$2 seconds=$3 fade=$4
  local raw=$work/$name.raw
  rm -f $work/fifo; mkfifo $work/fifo
  "$bindir/sound_lag" stamp $raw < $work/fifo &
  local stamper=$!
  parec -d zyn.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=2 > $work/fifo &
  local recorder=$!
  pids+=($recorder)
  SDL_AUDIODRIVER=$driver "$zyn" --window --start $start --report $work/$name.json 2>$work/$name.err &
  local show=$!
  # The sound device opens right before the music starts; from then on the
  # show plays for `seconds`.
  for i in $(seq 1200); do
    pactl list short sink-inputs 2>/dev/null | grep -q . && break
    kill -0 $show 2>/dev/null || break
    sleep 0.1
  done
  for i in $(seq $((seconds * 10))); do kill -0 $show 2>/dev/null || break; sleep 0.1; done
  kill -TERM $show 2>/dev/null
  wait $show; local rc=$?
  sleep 0.3
  kill $recorder 2>/dev/null; wait $recorder 2>/dev/null; wait $stamper
  if [ $rc -ne 0 ]; then fail "$name: zyn ended with status $rc: $(cat $work/$name.err)"; return; fi
  local start_clock
  start_clock=$(jq -r .sound.musicStart $work/$name.json)
  local line
  line=$("$bindir/sound_lag" align $work/song.wav $raw $start_clock \
         $((seconds - 3)) $fade 2>&1)
  local ok=$?
  echo "$name ($driver): $(printf '%s\n' "$line" | head -1); latency $(jq -r .sound.outputLatencyMs $work/$name.json) ms"
  [ $ok -eq 0 ] || { fail "$name: the recorded sound does not match the song"; return; }
  local lag
  lag=$(printf '%s\n' "$line" | sed -n 's/^lag_ms=\([-0-9.]*\) .*/\1/p')
  awk -v l="$lag" 'BEGIN { exit !(l >= -20 && l <= 20) }' ||
    fail "$name: the sound lags the picture by $lag ms"
}

for r in $(seq $runs); do
  record_run from0-$r 0 12 0
  # 16 s before the end: the show ends by itself, in the middle of the song.
  record_run late-$r 149600 18 5
done

finish "e2e heard sound"
