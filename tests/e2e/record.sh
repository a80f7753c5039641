#!/usr/bin/env bash
# Off-line runs of the real program: shots are deterministic and equal the
# matching frame of a recording; a recording's sound has exactly the frames'
# length; bad input and a missing encoder leave nothing behind.
set -u
zyn="$1"
source "$(dirname "$0")/../support/scripts.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
no_partial() { [ -z "$(ls -A "$work" | grep -E "${1:-partial}")" ]; } # nothing of a name (a regex) in $work

# Two shots of the same time give the same bytes.
"$zyn" --start 150000 --shot 151000 "$work/a.png" 2>/dev/null
"$zyn" --start 150000 --shot 151000 "$work/b.png" 2>/dev/null
check "two shots are identical" cmp -s "$work/a.png" "$work/b.png"

# A shot rasterises only its own frame; that changes nothing.
for t in 60000 160000; do
  "$zyn" --fps 1 --shot $t "$work/fast.png" 2>/dev/null
  ZYN_SHOT_DRAW_ALL=1 "$zyn" --fps 1 --shot $t "$work/full.png" 2>/dev/null
  check "a shot at $t equals the frame with every earlier frame drawn" cmp -s "$work/fast.png" "$work/full.png"
done

# Skipping the rows the letterbox bars cover changes no pixel: a frame of
# each window that has the bars, with those rows drawn and skipped.
for t in 20000 30000 45000 60000 80000 100000 120000 145000; do
  "$zyn" --start $((t - 300)) --shot $t "$work/skip_$t.png" 2>/dev/null &
  ZYN_DRAW_HIDDEN_ROWS=1 "$zyn" --start $((t - 300)) --shot $t "$work/draw_$t.png" 2>/dev/null
  wait
  [ -s "$work/skip_$t.png" ] && cmp -s "$work/skip_$t.png" "$work/draw_$t.png" ||
    fail "the frame at $t is the same with the bar rows skipped"
done
rm -f "$work"/skip_*.png "$work"/draw_*.png

# A short recording into a folder: 10 fps from 165000 to the end is 6 frames.
"$zyn" --start 165000 --fps 10 --record "$work/dir" 2>/dev/null
[ -f "$work/dir/frame_00005.png" ] && [ ! -e "$work/dir/frame_00006.png" ] || fail "record into a folder succeeds"
"$zyn" --start 165000 --fps 10 --record "$work/slash/" 2>/dev/null
[ -f "$work/slash/frame_00005.png" ] && [ -z "$(ls -A "$work/slash" | grep partial)" ] ||
  fail "a folder named with a trailing slash is the same folder"
"$zyn" --start 165000 --fps 10 --shot 165100 "$work/c.png" 2>/dev/null
check "the shot equals the matching recorded frame" cmp -s "$work/c.png" "$work/dir/frame_00001.png"
# 6 frames at 10 fps are 0.6 s: 26460 frames of 4 bytes after the 44-byte header.
size=$(stat -c %s "$work/dir/song.wav" 2>/dev/null || echo 0)
check "the sound lasts as long as the frames ($size bytes)" [ "$size" -eq $((44 + 26460 * 4)) ]
# The recorded sound is the same stretch of the song as --export-wav writes
# (from 150 s, where the music still plays).
"$zyn" --export-wav "$work/full.wav" 2>/dev/null
"$zyn" --start 150000 --fps 10 --record "$work/late" 2>/dev/null
frames=$(( (1656 - 1500) * 4410 ))
# It fades in over its first 5 ms (220 frames), since it starts in the middle
# of the song; after that the bytes are the same.
fade=220
check "the recorded sound equals the exported song from 150 s, after its fade-in" \
  cmp -s <(tail -c +$((44 + (150000 * 441 / 10 + fade) * 4 + 1)) "$work/full.wav" | head -c $(((frames - fade) * 4))) \
  <(tail -c +$((45 + fade * 4)) "$work/late/song.wav")
check "and the fade-in softens its start" \
  ! cmp -s <(tail -c +$((44 + 150000 * 441 / 10 * 4 + 1)) "$work/full.wav" | head -c $((fade * 4))) \
  <(tail -c +45 "$work/late/song.wav" | head -c $((fade * 4)))
check "and is not silence" ! cmp -s <(tail -c +45 "$work/late/song.wav" | head -c 400000) <(head -c 400000 /dev/zero)
check "no partial files are left" no_partial

# A recording split across processes gives the same bytes as one process
# drawing every frame in order: the whole show at 2 fps, joined from 5.
"$zyn" --fps 2 --jobs 1 --record "$work/one" 2>/dev/null
"$zyn" --fps 2 --jobs 5 --record "$work/five" 2>/dev/null
[ -f "$work/one/frame_00331.png" ] && [ ! -e "$work/one/frame_00332.png" ] ||
  fail "the one-process recording has all 332 frames"
check "a recording in 5 processes equals it, frames and sound" diff -r -q "$work/one" "$work/five"
rm -rf "$work/one" "$work/five"

# Interrupted as Ctrl-C does it (SIGINT to the whole process group), a split
# recording stops its processes, says so, and leaves nothing.
setsid "$zyn" --fps 10 --jobs 3 --start 100000 --record "$work/int.mp4" 2>"$work/int.err" &
pid=$!
sleep 4
kill -INT -- -"$(ps -o pgid= $pid | tr -d ' ')"
wait $pid; rc=$?
check "an interrupted split recording gives status 1 (got $rc)" [ $rc -eq 1 ]
grep -q "interrupted" "$work/int.err" && ! grep -q "encoder" "$work/int.err" ||
  fail "and says it was interrupted, nothing else ($(cat "$work/int.err"))"
rm -f "$work/int.err"
check "and leaves nothing" no_partial "int\.mp4|partial"
check "and no recording process lives on" ! pgrep -f -- "--record-part.*$work"

# Bad input: status 2 and nothing written.
for args in "--fps 0 --record $work/x.mp4" "--shot -5 $work/x.png" "--shot 999999 $work/x.png" \
            "--record $work/nodir/x.mp4" "--start abc --record $work/y"; do
  "$zyn" $args 2>/dev/null; rc=$?
  check "'$args' gives status 2 (got $rc)" [ $rc -eq 2 ]
done
[ ! -e "$work/x.mp4" ] && [ ! -e "$work/x.png" ] && [ ! -e "$work/y" ] || fail "bad input writes nothing"

# No encoder on the PATH: status 1, one clear line, no partial video.
msg=$(PATH=/nonexistent "$zyn" --start 165000 --record "$work/v.mp4" 2>&1 >/dev/null); rc=$?
check "a missing encoder gives status 1 (got $rc)" [ $rc -eq 1 ]
check "and says so ($msg)" grep -q ffmpeg <<<"$msg"
check "and leaves nothing" no_partial "v\.mp4|partial"

# A short video has its frames and its sound.
if command -v ffprobe >/dev/null; then
  "$zyn" --start 164000 --record "$work/s.mp4" 2>/dev/null
  frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames,r_frame_rate -of csv=p=0 "$work/s.mp4")
  audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "$work/s.mp4")
  # 60/1, not 60000/1001: the show's 60 frames a second, not television's.
  check "1.6 s at 60 fps is 96 frames at 60/1 (got $frames)" [ "$frames" = 60/1,96 ]
  check "the video has a sound stream" [ "$audio" = aac ]
  # Joined from three pieces, the video keeps every frame and its rate.
  "$zyn" --start 140000 --fps 10 --jobs 3 --record "$work/j.mkv" 2>/dev/null
  probe=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames,r_frame_rate -of csv=p=0 "$work/j.mkv")
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/j.mkv")
  check "25.6 s at 10 fps from three pieces is 256 frames at 10/1 (got $probe)" [ "$probe" = "10/1,256" ]
  check "lasting 25.6 s (got $duration)" awk -v d="$duration" 'BEGIN { exit !(d > 25.55 && d < 25.65) }'
  check "and leaves no pieces" no_partial
fi

# The frames of a split video go in order into one encoder: the same bytes
# as one process, whatever --jobs is (3 is capped to the cores on a smaller
# machine, and the default is 1 below 6 cores).
"$zyn" --start 150000 --fps 5 --jobs 1 --record "$work/one.mp4" 2>/dev/null
"$zyn" --start 150000 --fps 5 --record "$work/default.mp4" 2>/dev/null
"$zyn" --start 150000 --fps 5 --jobs 3 --record "$work/three.mp4" 2>/dev/null
[ -s "$work/one.mp4" ] && cmp -s "$work/one.mp4" "$work/default.mp4" ||
  fail "an .mp4 has the same bytes with --jobs 1 and the default"
check "and with --jobs 3" cmp -s "$work/one.mp4" "$work/three.mp4"
rm -f "$work/one.mp4" "$work/default.mp4" "$work/three.mp4"

finish "e2e record"
