#!/usr/bin/env bash
# Output files, signals and option conflicts, as a careless or hostile user
# tries them: each case is a command, its exit status, the one line it
# prints on stderr (the progress line aside), and what it leaves on disk.
# Devices, FIFOs and links are copies in a private folder, never /dev itself.
# A fake encoder (a script named ffmpeg on a private PATH) never reads.
# Usage: outputs.sh path/to/zyn
set -u
zyn=$(realpath "$1")
source "$(dirname "$0")/../support/scripts.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The split cases ask for two recording processes, or for the one a single
# processor runs (taskset -c 0), where two would only add the line that says
# so.
split=2
[ "$(nproc)" -ge 2 ] || split=1
root=0
[ "$(id -u)" -eq 0 ] && root=1

mkdir -p stuck broken folder.mp4 full.d notempty
touch notempty/x
# Named after this run's folder, so that a check finds this one only.
printf '#!/bin/bash\nexec -a "fake-encoder %s" sleep 1000\n' "$work" >stuck/ffmpeg
printf '#!/bin/sh\necho "[libx264 @ 0x55d0] broken preset" >&2\necho "Conversion failed!" >&2\nexit 1\n' >broken/ffmpeg
chmod +x stuck/ffmpeg broken/ffmpeg
# A PATH without any encoder, with the tools this script needs.
mkdir noenc
for tool in grep tr ls head date sleep; do ln -s "$(command -v $tool)" noenc/; done
ln -s /proc/self/fd/1 stdout
ln -s real.wav link.wav
ln -s nowhere.png dangling.png
if [ $root -eq 1 ]; then
  mknod null c 1 3 && mknod null.mkv c 1 3 && mknod full c 1 7 && mknod full.mkv c 1 7 && mknod block b 7 200 || root=0
fi
mkfifo fifo fifo.mkv

# The cases: name | status | the stderr line (an extended regex) | a check of
# the disk afterwards (for holds of tests/support/scripts.sh: simple commands
# joined by &&, their words split at the spaces) | signal:seconds (or -) | the command, after "--".
# Each runs with a fresh stderr; "recording: ..." progress lines are dropped.
run() {
  local name=$1 want=$2 line=$3 check=$4 signal=$5
  shift 6
  local ms=""
  if [ "$signal" = - ]; then
    "$zyn" "$@" >"$work/out" 2>"$work/err"
    rc=$?
  else
    "$zyn" "$@" >"$work/out" 2>"$work/err" &
    local pid=$!
    sleep "${signal#*:}"
    kill -"${signal%%:*}" $pid
    local t0=$(date +%s%N)
    wait $pid
    rc=$?
    ms=$((($(date +%s%N) - t0) / 1000000))
    [ $ms -le 2000 ] || fail "$name: took $ms ms after SIG${signal%%:*}"
  fi
  local text
  text=$(grep -v '^recording: ' "$work/err" | tr -d '\r')
  local lines
  lines=$(printf '%s' "$text" | grep -c '')
  [ "$rc" -eq "$want" ] || fail "$name: status $rc, not $want ($text)"
  if [ -z "$line" ]; then
    [ "$lines" -eq 0 ] || fail "$name: stderr should be empty: $text"
  elif [ "$lines" -ne 1 ] || ! printf '%s' "$text" | grep -Eq -- "$line"; then
    fail "$name: stderr should be one line matching /$line/, was: $text"
  fi
  holds "$check" || fail "$name: the check '$check' does not hold; left on disk: $(ls -A "$work" | tr '\n' ' ')"
  printf '%-36s %s %6s  %s\n' "$name" "$rc" "${ms:+${ms}ms}" "$(printf '%s' "$text" | head -c 110)"
}
nothing() { [ -z "$(ls -A "$work" | grep -E "$1|partial")" ]; }
ended() { reported ended "$1"; }
reported() { grep -q "\"$1\": \"$2\"" "$work/out"; } # FIELD VALUE of the report on stdout
empty() { [ -z "$(ls -A "$1")" ]; }
bytes() { [ "$(stat -c %s "$1")" -eq "$2" ]; }
is_wav() { [ "$(head -c 4 "$1")" = RIFF ]; }
is_png() { printf '\x89PNG' | cmp -s -n 4 - "$1"; }
alive() { pgrep -f -- "$1" >/dev/null; }
fast=(--fps 5 --start 165000) # 3 frames to the end, a short start-up

# Command-line conflicts and targets checked before the run: status 2.
run "report names the recording" 2 "name the same file" 'nothing x.mp4' - -- --record x.mp4 --report x.mp4
run "report names the shot again" 2 "name the same file" 'nothing x.png' - -- --shot 165000 x.png --report ./x.png
run "export-wav with --record" 2 "does not go with --record" 'nothing x|song' - -- --export-wav song.wav --record x.mp4
run "export-wav with --shot" 2 "does not go with --shot" 'nothing x|song' - -- --export-wav song.wav --shot 1 x.png
run "export-wav with --report" 2 "does not go with --report" 'nothing r.json|song' - -- --export-wav song.wav --report r.json
run "fps without a recording" 2 "--fps belongs to" true - -- --headless --fps 5
run "no frame to record (video)" 2 "leaves no frame" 'nothing x.mp4' - -- --record x.mp4 --start 165599
run "no frame to record (folder)" 2 "leaves no frame" 'nothing frames' - -- --record frames --start 165599
run "a folder named x.mp4" 2 "it is a folder" '[ -d folder.mp4 ] && empty folder.mp4' - -- --record folder.mp4
run "recording into ." 2 "not empty" 'nothing partial' - -- --record .
run "a folder given to --shot" 2 "it is a folder" '[ -d full.d ]' - -- --shot 1000 full.d
run "a shot named like a folder" 2 "not a folder" 'nothing y.png' - -- --shot 1000 y.png/
run "missing folder (record)" 2 "does not exist" 'nothing none' - -- --record none/x.mp4
run "missing folder (shot)" 2 "does not exist" 'nothing none' - -- --shot 1000 none/x.png
run "missing folder (export-wav)" 2 "does not exist" 'nothing none' - -- --export-wav none/x.wav
run "missing folder (report)" 2 "does not exist" 'nothing none' - -- --headless --report none/r.json
run "jobs with a space" 2 "--jobs needs" true - -- --record x.mp4 --jobs " 3"
run "jobs with a sign" 2 "--jobs needs" true - -- --record x.mp4 --jobs +3
run "display with a sign" 2 "--display needs" true - -- --window --display +1
DISPLAY=:77 run "a dead display" 1 "^zyn: cannot open the display" true - -- --window
DISPLAY=:77 run "a dead display, report" 1 "^zyn: cannot open the display" 'ended failure' - -- --window --report -
# What a run needs besides its outputs' folders, checked before it: the
# folder a video into a device or FIFO is made in, and the current folder
# of a relative name (removed while the shell stood in it).
TMPDIR=$work/none run "TMPDIR missing, video into a FIFO" 2 "^zyn: cannot write fifo.mkv: the video is made in .*/none \(\\\$TMPDIR\) before it is copied there, and that folder does not exist$" \
  '[ -p fifo.mkv ] && nothing none' - -- --record fifo.mkv
TMPDIR=$work/notempty/x run "TMPDIR a file, video into a FIFO" 2 "the video is made in .*/x .*it is not a folder$" '[ -p fifo.mkv ]' - -- --record fifo.mkv
mkdir gone && cd gone && rmdir "$work/gone"
for output in "--shot 1000 x.png" "--record x.mkv" "--record frames" "--headless --start 165500 --report r.json"; do
  # shellcheck disable=SC2086
  run "no current folder: ${output%% *}" 2 "^zyn: cannot (write|record into) (the report to )?[a-z.]+: the current folder no longer exists$" 'nothing x|frames|r.json' - -- $output
done
cd "$work" || exit 1
[ $root -eq 1 ] && run "a block device" 2 "not a file, a character device" '[ -b block ]' - -- --export-wav block

# Devices, FIFOs and links: written into or through, never replaced.
if [ $root -eq 1 ]; then
  run "report into a null device" 0 "" '[ -c null ] && [ -s x.png ]' - -- "${fast[@]}" --shot 165400 x.png --report null
  run "shot into a null device" 0 "" '[ -c null ]' - -- "${fast[@]}" --shot 165400 null
  run "export-wav into a null device" 0 "" '[ -c null ]' - -- --start 165000 --export-wav null
  run "report into a full device" 1 "cannot write the report to .*full: No space left" '[ -c full ] && [ -s x.png ]' - -- "${fast[@]}" --shot 165400 x.png --report full
  run "shot into a full device" 1 "cannot write .*full: " '[ -c full ] && nothing partial' - -- "${fast[@]}" --shot 165400 full
  run "export-wav into a full device" 1 "cannot write .*full: No space left" '[ -c full ] && nothing partial' - -- --start 165000 --export-wav full
  run "recording into a null device" 0 "" '[ -c null.mkv ] && nothing partial' - -- "${fast[@]}" --jobs 1 --record null.mkv
  # A failure during the run ends it with its report, which says so.
  run "shot into a full device, report" 1 "cannot write .*full: No space left on device" 'ended failure' - -- \
    "${fast[@]}" --shot 165400 full --report -
  TMPDIR=$work run "video into a full device" 1 "cannot write full.mkv: No space left on device; nothing was written" \
    '[ -c full.mkv ] && nothing partial && ended failure' - -- "${fast[@]}" --jobs 1 --record full.mkv --report -
  TMPDIR=$work run "video into a full device, split" 1 "cannot write full.mkv: No space left on device; nothing was written" \
    '[ -c full.mkv ] && nothing partial && ended failure' - -- "${fast[@]}" --jobs $split --record full.mkv --report -
  rm -f x.png
fi
run "report into a stdout link" 0 "" '[ -L stdout ] && reported mode record' - -- "${fast[@]}" --shot 165400 x.png --report stdout
rm -f x.png
run "export-wav through a link" 0 "" '[ -L link.wav ] && is_wav real.wav' - -- --start 165000 --export-wav link.wav
run "shot through a dangling link" 0 "" '[ -L dangling.png ] && [ -s nowhere.png ]' - -- "${fast[@]}" --shot 165400 dangling.png
# 600 ms from 165 s: 26460 frames of 4 bytes after the header, from 165 s on.
timeout 20 cat fifo >fifo.out &
reader=$!
run "export-wav into a FIFO" 0 "" "[ -p fifo ] && bytes fifo.out $((44 + 26460 * 4))" - -- --start 165000 --export-wav fifo
wait $reader
"$zyn" --export-wav whole.wav 2>/dev/null
check_from() { cmp -s <(tail -c +$((44 + 165000 * 441 / 10 * 4 + 1)) whole.wav) <(tail -c +45 real.wav); }
check "--export-wav --start 165000 is the song from 165 s" check_from
rm -f whole.wav fifo.out

# Encoders that fail, and signals at several moments.
PATH="$work/broken:$PATH" run "an encoder that fails" 1 "video encoder .*broken preset; nothing was written" \
  'nothing x.mp4 && ended failure' - -- "${fast[@]}" --jobs 1 --record x.mp4 --report -
PATH="$work/broken:$PATH" run "an encoder that fails, split" 1 "video encoder .*broken preset; nothing was written" \
  'nothing x.mp4 && ended failure' - -- "${fast[@]}" --jobs $split --record x.mp4 --report -
# No encoder at all: the split recording stops before any share starts, and
# its report (its own: nothing was measured) still says how the run ended.
PATH="$work/noenc" run "no encoder, split" 1 "cannot start the video encoder" 'nothing x.mp4 && ended failure' - -- \
  "${fast[@]}" --jobs $split --record x.mp4 --report -
PATH="$work/noenc" run "no encoder, 1 process" 1 "cannot start the video encoder" 'nothing x.mp4 && ended failure' - -- \
  "${fast[@]}" --jobs 1 --record x.mp4 --report -
PATH="$work/stuck:$PATH" run "SIGINT, stuck encoder, 1 process" 1 "interrupted; nothing was written to x.mp4" \
  "nothing x.mp4 && ! alive fake-encoder.$work" INT:3 -- "${fast[@]}" --jobs 1 --record x.mp4
PATH="$work/stuck:$PATH" run "SIGTERM, stuck encoder, 2 processes" 1 "interrupted; nothing was written to x.mp4" \
  "nothing x.mp4 && ! alive fake-encoder.$work && ! alive record-part.*$work/x.mp4" TERM:3 -- "${fast[@]}" --jobs $split --record x.mp4
run "SIGINT during start-up" 1 "interrupted; nothing was written to x.mkv" 'nothing x.mkv' INT:0.3 -- --fps 5 --start 150000 --jobs $split --record x.mkv
run "SIGTERM, split folder" 1 "interrupted; nothing was written to frames" "nothing frames && ! alive record-part.*$work/.frames" \
  TERM:4 -- --fps 5 --start 120000 --jobs $split --record frames
run "SIGINT, split video, report" 1 "interrupted; nothing was written to x.mp4" \
  'nothing x.mp4 && ended signal' INT:4 -- --fps 5 --start 120000 --jobs $split --record x.mp4 --report -
run "SIGINT during a shot" 1 "shot was interrupted; nothing was written to x.png" 'nothing x.png' INT:2 -- --shot 160000 x.png
run "SIGTERM while writing a FIFO" 1 "cannot write .*fifo: interrupted" '[ -p fifo ]' TERM:1 -- --start 165000 --export-wav fifo

# A report that cannot be written after a good recording keeps the
# recording, in one process and split.
if [ $root -eq 1 ]; then
  run "report full, 1 process" 1 "cannot write the report" '[ -s x.mp4 ]' - -- "${fast[@]}" --jobs 1 --record x.mp4 --report full
  rm -f x.mp4
  run "report full, split" 1 "cannot write the report" '[ -s x.mp4 ]' - -- "${fast[@]}" --jobs $split --record x.mp4 --report full
  rm -f x.mp4
fi

# A run out of memory (the test's switch makes an allocation fail at the
# second frame) removes its hidden files at once, and writes its report.
ZYN_NO_MEMORY_AT_FRAME=1 run "no memory, 1 process" 1 "^zyn: not enough memory: an allocation failed$" \
  'nothing x.mkv && ended failure' - -- "${fast[@]}" --jobs 1 --record x.mkv --report -
ZYN_NO_MEMORY_AT_FRAME=1 run "no memory, folder" 1 "^zyn: not enough memory: an allocation failed$" \
  'nothing frames && ended failure' - -- "${fast[@]}" --jobs 1 --record frames --report -
ZYN_NO_MEMORY_AT_FRAME=1 run "no memory, split folder" 1 "not enough memory: an allocation failed; nothing was written" \
  'nothing frames && ended failure' - -- "${fast[@]}" --jobs $split --record frames --report -

# Too many processes asked for: capped, and said.
run "jobs capped" 0 "is more than this machine runs side by side" '[ -f frames/song.wav ]' - -- "${fast[@]}" --jobs 64 --record frames
rm -rf frames

# A folder recording whose folder is removed while it runs (a disk cleaned
# up under it): a frame that cannot be written, or the check of the frames
# before the run counts as done, ends it, in one process and split.
for jobs in 1 $split; do
  "$zyn" --fps 5 --start 100000 --jobs $jobs --record gone 2>"$work/err" &
  pid=$!
  for _ in $(seq 600); do
    [ -n "$(ls .gone.partial-*/frame_00020.png 2>/dev/null)" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  rm -rf .gone.partial-* 2>/dev/null
  wait $pid
  rc=$?
  text=$(grep -v '^recording: ' "$work/err")
  if [ $rc -ne 1 ] || [ "$(printf '%s' "$text" | grep -c '')" -ne 1 ] ||
     ! printf '%s' "$text" | grep -Eq "^zyn: ((a recording process failed: )?cannot write .*frame_[0-9]+.png: No such file|the recording is not whole: frame_[0-9]+.png is missing).*; nothing was written to gone$" ||
     ! nothing gone; then
    fail "folder removed during a recording (--jobs $jobs): status $rc, said: $text, left: $(ls -A)"
  fi
  printf '%-36s %s         %s\n' "folder removed, --jobs $jobs" "$rc" "$(printf '%s' "$text" | head -c 110)"
done

# The parent killed: its recording processes end with it, and the next run
# to the same target removes what it left.
"$zyn" --fps 5 --start 100000 --jobs $split --record k.mkv 2>/dev/null &
pid=$!
sleep 4
kill -KILL $pid
wait $pid 2>/dev/null
sleep 1
check "the recording processes end with their parent" ! alive "record-part.*$work/k.mkv"
[ -n "$(ls -A | grep 'k.mkv.partial')" ] || echo "note: the killed run left no partial file to clean up"
run "the next run cleans up" 0 "" '[ -s k.mkv ] && nothing k.mkv.partial' - -- "${fast[@]}" --jobs 1 --record k.mkv

# "-" is standard output for every output that can stream; a reader that
# goes away is one line and status 1, never a silent death by SIGPIPE.
run "a shot to standard output" 0 "" 'is_png out && nothing ^-$' - -- --shot 165000 -
run "the song to standard output" 0 "" 'is_wav out && nothing ^-$' - -- --export-wav - --start 165000
run "a recording to standard output" 2 "^zyn: --record cannot write to standard output" 'nothing ^-$' - -- --record -
for output in "--shot 165000 -" "--export-wav -" "--report - --headless --start 165500"; do
  # shellcheck disable=SC2086
  "$zyn" $output 2>"$work/err" | head -c 1 >/dev/null
  rc=${PIPESTATUS[0]}
  text=$(cat "$work/err")
  if [ "$rc" -eq 0 ] && [ -z "$text" ] && [[ "$output" == --report* || "$output" == --shot* ]]; then
    # A report, and the last frame's PNG (29 KB), fit the pipe's buffer: on a
    # busy machine they are written whole before the reader goes.
    :
  elif [ "$rc" -ne 1 ] || [ "$(printf '%s' "$text" | grep -c '')" -ne 1 ] || ! grep -q '^zyn: ' "$work/err"; then
    fail "$output into a reader that goes away: status $rc, said: $text"
  fi
  printf '%-36s %s  %s\n' "reader gone: ${output%% *}" "$rc" "$(head -c 100 "$work/err")"
done

finish "e2e outputs"
