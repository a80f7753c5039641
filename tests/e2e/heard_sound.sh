#!/usr/bin/env bash
# Picture and sound in step on a real sound server: a private server with one
# null sink ("heard": a name of its own, so that no other script's recorder
# is taken for this one's), whose monitor parec records while zyn --window plays under Xvfb,
# once from the start and once from 16 s before the end (--start). sound_lag
# finds where the recording lies in --export-wav by cross-correlation, checks
# that it matches sample for sample (the fade-in of a start in the middle of
# the song only softens), and measures how far the sound lags the picture's
# clock, which the run's report gives (its music start). Both runs must lag by
# at most 20 ms and lose nothing.
#
# Usage: heard_sound.sh ZYN [SERVER [DRIVER]]
#   SERVER   pulseaudio (the default) or pipewire (with its pulse server)
#   DRIVER   SDL's audio driver: pulseaudio (the default), pipewire (SDL's
#            own PipeWire driver; the pipewire server only) or alsa (ALSA's
#            pulse plugin: a private asoundrc points the default device at
#            the server)
# ZYN_SOUND_RUNS=N repeats the pair N times (measurements), ZYN_SOUND_CASES
# ("from0", "late" or both, the default) chooses its runs; ZYN_SOUND_KEEP
# keeps the folder.
#
# A recorder that the machine starved (a read that came back long after the
# one before) loses or delays what it records, one that ended before the
# show did recorded nothing more, and a server that missed a cycle of its
# graph under load leaves a short silence in place of the sound (nothing
# after it later): none of these is a fault of zyn's, and such a run is said
# to be so and run again, up to three times. A run
# whose recorder read steadily and still does not match has failed.
set -u
zyn="$1"
server=${2:-pulseaudio}
driver=${3:-${ZYN_SOUND_DRIVER:-pulseaudio}}
bindir=$(dirname "$zyn")
runs=${ZYN_SOUND_RUNS:-1}
source "$(dirname "$0")/../support/scripts.sh"
need parec pulseaudio-utils
need pactl pulseaudio-utils
need jq jq
case "$server" in
  pulseaudio) need pulseaudio pulseaudio ;;
  pipewire) need pipewire pipewire; need wireplumber wireplumber; need pipewire-pulse pipewire-pulse
            need dbus-daemon dbus-daemon ;;
  *) abort "no such server: $server (pulseaudio or pipewire)" ;;
esac

work=$(mktemp -d /tmp/zyn-heard.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${ZYN_SOUND_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# The server: a private runtime folder, socket and home, no configuration of
# the system or the user.
export HOME=$work XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config PULSE_CLIENTCONFIG=/dev/null
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
if [ "$server" = pulseaudio ]; then
  # No other modules, and it ends by itself a while after its last client
  # should the test be killed. Shared memory is off: with memfd blocks passed
  # among three clients the server can abort on an assertion (a known fault
  # of that path). Rewinds are off: a rewound sink renders some frames twice,
  # and its monitor records both.
  export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  mkdir -p "$PULSE_RUNTIME_PATH"
  pulseaudio -n --daemonize=no --use-pid-file=no --disable-shm=yes --exit-idle-time=30 --realtime=no --high-priority=no \
    --log-target=stderr --log-level=error \
    -L "module-null-sink sink_name=heard rate=44100 format=s16le channels=2 norewinds=1" \
    -L "module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" 2>"$work/server.log" &
  pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || abort "the sound server did not start: $(cat "$work/server.log")"
else
  own_pipewire "$work/server.log"
  pids+=("${pipewire_pids[@]}")
  pactl load-module module-null-sink sink_name=heard rate=44100 format=s16le channels=2 >/dev/null ||
    abort "the null sink did not load: $(cat "$work/server.log")"
  pactl set-default-sink heard
fi

if [ "$driver" = alsa ]; then
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$work/.asoundrc"
fi

own_xvfb
pids+=($xvfb_pid)

# How much later a dropped cycle of the graph may leave the sound after it.
cycle_ms=0.5
[ "$server" = pipewire ] && cycle_ms=3.0

SDL_AUDIODRIVER=dummy "$zyn" --export-wav "$work/song.wav" || abort "--export-wav"

# The longest time in ms between two reads of the recorder while the show
# played (from its first sound to SECONDS later): the recorder asks for 2 ms
# a read, and the graph may give it a cycle of 46 ms (two of them at most
# come together), so a gap of 200 ms is a recorder the machine starved.
longest_read_gap() {
  awk -v seconds="$2" '
    { frames = $1; ms = $2 }
    !started && frames > 0 { started = 1; start = frames }
    started && frames - start > seconds * 44100 { exit }
    started && have { gap = ms - last; if (gap < 0) gap += 4294967296; if (gap > most) most = gap }
    { last = ms; have = 1 }
    END { printf "%d\n", most }' "$1.stamps"
}

# One recorded run: zyn --window with the given --start, stopped by SIGTERM
# once `seconds` of the show have played (or ended by itself). Prints its
# lag; the status is 0 when the sound matched within 20 ms, 1 when it did
# not, 2 when the recorder was starved and the run says nothing.
record_once() {
  local name=$1 start=$2 seconds=$3 fade=$4
  local raw=$work/$name.raw
  rm -f "$work/fifo"; mkfifo "$work/fifo"
  "$bindir/sound_lag" stamp "$raw" < "$work/fifo" &
  local stamper=$!
  parec -d heard.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=2 > "$work/fifo" 2>"$work/$name.recorder" &
  local recorder=$!
  pids+=($recorder)
  SDL_AUDIODRIVER=$driver "$zyn" --window --start "$start" --report "$work/$name.json" 2>"$work/$name.err" &
  local show=$!
  # The sound device opens right before the music starts; from then on the
  # show plays for `seconds`.
  for _ in $(seq 1200); do
    pactl list short sink-inputs 2>/dev/null | grep -q . && break
    kill -0 $show 2>/dev/null || break
    sleep 0.1
  done
  for _ in $(seq $((seconds * 10))); do kill -0 $show 2>/dev/null || break; sleep 0.1; done
  kill -TERM $show 2>/dev/null
  wait $show; local rc=$?
  sleep 0.3
  local recorder_ended=0
  kill $recorder 2>/dev/null || recorder_ended=1
  wait $recorder 2>/dev/null; wait $stamper
  if [ $rc -ne 0 ]; then fail "$name: zyn ended with status $rc: $(cat "$work/$name.err")"; return 1; fi
  local start_clock line ok lag gap
  start_clock=$(jq -r .sound.musicStart "$work/$name.json")
  line=$("$bindir/sound_lag" align "$work/song.wav" "$raw" "$start_clock" $((seconds - 3)) "$fade" 2>&1)
  ok=$?
  lag=$(printf '%s\n' "$line" | sed -n 's/^lag_ms=\([-0-9.]*\) .*/\1/p')
  [ $ok -eq 0 ] && ! awk -v l="$lag" 'BEGIN { exit !(l >= -20 && l <= 20) }' && ok=1
  gap=$(longest_read_gap "$raw" $((seconds - 3)))
  echo "$name ($server, $driver): $(printf '%s\n' "$line" | head -1); latency $(jq -r .sound.outputLatencyMs "$work/$name.json") ms; longest read gap $gap ms"
  [ $ok -eq 0 ] && return 0
  if [ "${gap:-0}" -ge 200 ]; then
    echo "$name: the recorder was starved (a read came $gap ms after the one before): this run says nothing"
    return 2
  fi
  # Silence in the place of some sound, and the sound after it not later:
  # the server's graph went on without the frames of a cycle or two (a
  # recorder at 2 ms runs PipeWire's graph at 128 frames, which a busy
  # machine misses now and then; a stream that missed its cycle with a
  # buffer of 60 ms and more in the server comes one cycle, 2.9 ms, later).
  # Frames that zyn gave late would come later, after a silence of their own
  # length.
  local wrong silent later
  wrong=$(printf '%s\n' "$line" | sed -n 's/.* wrong=\([0-9]*\)$/\1/p')
  silent=$(printf '%s\n' "$line" | sed -n 's/.* silent=\([0-9]*\) .*/\1/p')
  later=$(printf '%s\n' "$line" | sed -n 's/.* later_ms=\([-0-9.]*\) .*/\1/p')
  if [ -n "$wrong" ] && [ "$wrong" != 0 ] && [ "$silent" = "$wrong" ] && [ "$wrong" -le 4096 ] &&
     awk -v l="$later" -v most="$cycle_ms" 'BEGIN { exit !(l >= -0.5 && l <= most) }' &&
     awk -v l="$lag" 'BEGIN { exit !(l >= -20 && l <= 20) }'; then
    echo "$name: $((wrong / 2)) frames of silence in place of sound, nothing later after them: the server dropped a cycle of its graph, which says nothing of zyn"
    return 2
  fi
  if [ $recorder_ended -eq 1 ]; then
    echo "$name: the recorder ended before the show did ($(tr '\n' ' ' <"$work/$name.recorder")): this run says nothing"
    return 2
  fi
  if [ -z "$lag" ]; then
    fail "$name: the recorded sound does not match the song"
  elif [ "$(printf '%s\n' "$line" | sed -n 's/.* wrong=\([0-9]*\)$/\1/p')" != 0 ]; then
    fail "$name: the recorded sound does not match the song"
  else
    fail "$name: the sound lags the picture by $lag ms"
  fi
  return 1
}

record_run() {
  local attempt status
  for attempt in 1 2 3; do
    record_once "$1-try$attempt" "${@:2}"
    status=$?
    [ $status -ne 2 ] && return 0
    [ $attempt -lt 3 ] && echo "$1: running it again"
  done
  fail "$1: the recording was spoilt by the machine's load in all three tries"
}

cases=" ${ZYN_SOUND_CASES:-from0 late} "
for r in $(seq "$runs"); do
  [[ $cases != *" from0 "* ]] || record_run from0-$r 0 12 0
  # 16 s before the end: the show ends by itself, in the middle of the song.
  [[ $cases != *" late "* ]] || record_run late-$r 149600 18 5
done

finish "e2e heard sound ($server, $driver)"
