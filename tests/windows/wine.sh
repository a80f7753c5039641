#!/usr/bin/env bash
# The Windows exes under Wine on a virtual X server, each against the Linux
# build: the same texts and statuses, the same song, the same start-up
# record, the same frames (text textures aside: GDI and FreeType draw glyphs
# their own ways) at 800 x 600 and at a --size, the real window ended by
# Escape (one at a --size: its client area is that size), fullscreen at
# --size native, and a late start in the window that plays to the end.
#
#   wine.sh LINUX_ZYN PNG_DIFF WIN_EXE...
#
# Wine runs in a prefix of its own in a temporary folder, with a private HOME
# whose .asoundrc gives ALSA a null device (one wave-out device that is not
# paced in real time), Arial / Courier New / Times New Roman replaced by the
# Liberation faces, and unmanaged X windows (else each DestroyWindow waits 2 s
# for a window manager that is not there).
set -u
zyn=$(realpath "$1")
png_diff=$(realpath "$2")
shift 2
source "$(dirname "$0")/../support/scripts.sh"
need wine wine
need xdotool xdotool
need jq jq

start_wine
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
# The whole ALSA configuration: the system's own loads plugins through hooks
# that 32-bit ALSA lacks here, and then knows no default device at all.
export ALSA_CONFIG_PATH="$HOME/.asoundrc"
: >"$tmp/no-sound.conf"

start=$(date +%s)
make_wine_prefix
echo "wine: prefix ready in $(($(date +%s) - start)) s"


# What Linux says, once.
lin=$tmp/linux
mkdir -p "$lin"
"$zyn" --export-wav "$lin/song.wav"
"$zyn" -bmark --headless --start 165000 --report - 2>/dev/null | jq -c '.startup | del(.precalcMs)' >"$lin/startup.json"
# One moment in each of the ten windows: the README's stills.
times="8000 20000 34000 48000 62000 82000 103000 124000 145000 158000"
pids=()
for t in $times; do "$zyn" --shot $t "$lin/shot_$t.png" & pids+=($!); done
# Two at 1920 x 1080 (scale 1.8, bars beside and across the picture): the
# structure's lines and the boot console's, drawn wider.
sized_times="62000 103000"
for t in $sized_times; do "$zyn" --size 1920x1080 --shot $t "$lin/sized_$t.png" & pids+=($!); done
"$zyn" --size 1920x1080 --start 164000 --fps 10 --record "$lin/sized_rec" & pids+=($!)
wait "${pids[@]}"

# Without framebuffer objects (Mesa told to be OpenGL 1.1 and to offer
# neither the ARB nor the EXT calls; Wine's GL is the host's Mesa): Linux's
# frames drawn straight into the pbuffer, and through the target, each from
# one second before (a 1.1 context cannot skip the frames' pixels); and
# drawn in the fullscreen window, where the frame sits at 112, 84.
no_fbo=(env MESA_GL_VERSION_OVERRIDE=1.1
  MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit")
plain_gl_times="48000 103000"
pids=()
for t in $plain_gl_times; do
  "${no_fbo[@]}" "$zyn" --start $((t - 1000)) --shot $t "$lin/back_hidden_$t.png" 2>/dev/null & pids+=($!)
  SDL_AUDIODRIVER=dummy ZYN_SHOT_DISPLAY=fullscreen "${no_fbo[@]}" "$zyn" --start $((t - 1000)) --shot $t \
    "$lin/back_fullscreen_$t.png" 2>/dev/null & pids+=($!)
  "$zyn" --start $((t - 1000)) --shot $t "$lin/target_$t.png" & pids+=($!)
done
wait "${pids[@]}"

# Bad command lines: the Linux build's statuses and texts.
bad_lines=(
  "--bogus"
  "--window --headless"
  "--shot 99999999 x.png"
  "--shot 1000"
  "--fps 0 --record out"
  "--display"
  "--window -bmark"
  "--display 3"
)

# How far a frame may stray from Linux's. The four windows without a text
# texture on screen (chrome, structure, flight, boot console) are the same
# bytes from the 64-bit exe. The 32-bit exe makes the same GL calls, but
# 32-bit Wine renders them through Debian's i386 Mesa, whose C code does its
# float maths on the x87 (even the raster positions it hands back differ in
# the last digits), so a few hundred edge pixels of the structure and the
# flight land otherwise: 266 pixels at 62000 (mean channel difference
# 0.0004), 214 at 82000 (mean 0.0019). Replaying recorded GL calls shows it:
# either exe's calls give Linux's bytes on the 64-bit Mesa and the 32-bit
# exe's bytes on the 32-bit Mesa. So the 32-bit exe is held to Linux's bytes
# in the chrome and the boot console, where the i386 Mesa draws them too,
# and to a bound in the structure and the flight. Where a text texture is on
# screen the glyph edges differ (GDI and FreeType hint and smooth their own
# ways): measured mean up to 3.0, in the greetings of window 8.
text_bound=4.0
plain_bound=0.01
plain_times=" 48000 62000 82000 103000 "
exact_times_32=" 48000 103000 "

for exe in "$@"; do
  exe=$(realpath "$exe")
  name=$(basename "$(dirname "$exe")")
  out=$tmp/$name
  mkdir -p "$out"
  [ -f "$exe" ] || { fail "$name: $exe missing"; continue; }

  # What Explorer and the loader read from the exe: a windowed program (no
  # console window behind the show), the manifest (no elevation and no file
  # virtualisation, per-monitor DPI awareness), the icon, and the version
  # resource with the project's version.
  objdump=$( { x86_64-w64-mingw32-objdump -p "$exe" || i686-w64-mingw32-objdump -p "$exe"; } 2>/dev/null)
  printf '%s\n' "$objdump" | grep -q 'Subsystem.*(Windows GUI)' || fail "$name: not a windowed (GUI subsystem) exe"
  types=$(printf '%s\n' "$objdump" | sed -n '/The .rsrc Resource Directory/,$p' |
          grep -E '^[0-9a-f]+   Entry: ID' | grep -oE 'ID: 0x[0-9a-f]+' | tr '\n' ' ')
  [ "$types" = "ID: 0x000003 ID: 0x00000e ID: 0x000010 ID: 0x000018 " ] ||
    fail "$name: resources are '$types', not an icon, its group, a version and a manifest"
  strings "$exe" | grep -q 'level="asInvoker"' || fail "$name: the manifest does not ask for asInvoker"
  strings "$exe" | grep -q 'PerMonitorV2' || fail "$name: the manifest is not per-monitor DPI aware"
  version=$("$zyn" --version | cut -d' ' -f2)
  strings -e l "$exe" | grep -qx "$version" || fail "$name: the version resource does not hold $version"

  # --version and --help: the same text (Windows ends console lines with
  # CR LF), status 0, through a pipe as well as into a file.
  for opt in --version --help; do
    a=$("$zyn" $opt)
    wine "$exe" $opt >"$out/said"; rc=$?
    b=$(tr -d '\r' <"$out/said")
    [ "$a" = "$b" ] && [ $rc -eq 0 ] || fail "$name $opt: status $rc, text differs"
    b=$(wine "$exe" $opt | tr -d '\r')
    [ "$a" = "$b" ] || fail "$name $opt through a pipe: text differs"
  done
  for line in "${bad_lines[@]}"; do
    # shellcheck disable=SC2086
    a=$("$zyn" $line 2>&1); ra=$?
    # shellcheck disable=SC2086
    (cd "$out" && wine "$exe" $line) >"$out/said" 2>&1; rb=$?
    b=$(tr -d '\r' <"$out/said")
    [ "$a" = "$b" ] && [ $ra -eq $rb ] || fail "$name '$line': status $rb (Linux $ra), '$b' (Linux '$a')"
  done

  # Windows names ignore case and take either slash: these name one file
  # (or a file inside the recording's folder), so they are refused, as the
  # same names in one case and with one slash are on Linux.
  mkdir -p "$out/sub" "$out/frames2"
  for line in "--shot 1000 sub/a.png --report sub\\A.PNG" "--record frames2 --report FRAMES2\\r.json"; do
    # shellcheck disable=SC2086
    (cd "$out" && wine "$exe" $line) >"$out/said" 2>&1; rc=$?
    msg=$(tr -d '\r' <"$out/said")
    [ $rc -eq 2 ] && printf '%s\n' "$msg" | grep -q 'name the same file' ||
      fail "$name '$line': status $rc, '$msg'"
  done

  # The song, byte for byte, to a path with a space and letters beyond ASCII.
  mkdir -p "$out/Über dir"
  (cd "$out" && wine "$exe" --export-wav "Über dir\\sông ü.wav") || fail "$name --export-wav failed"
  cmp -s "$lin/song.wav" "$out/Über dir/sông ü.wav" || fail "$name: the exported song differs from Linux's"

  # The start-up record.
  (cd "$out" && wine "$exe" -bmark --headless --start 165000 --report "Über dir\\report.json") ||
    fail "$name -bmark --report failed"
  jq -c '.startup | del(.precalcMs)' "$out/Über dir/report.json" >"$out/startup.json" 2>/dev/null
  cmp -s "$lin/startup.json" "$out/startup.json" || fail "$name: the start-up record differs: $(cat "$out/startup.json")"
  [ "$(jq -r .benchmark "$out/Über dir/report.json" 2>/dev/null)" = true ] || fail "$name: -bmark was not seen"
  # Started from a path with a space (quoted, as a shortcut gives it), the
  # path is one argument as Windows quotes it, and -bmark after it the first
  # one: a benchmark, and nothing said.
  cp "$exe" "$out/Über dir/zyn.exe"
  (cd "$out" && wine "Über dir/zyn.exe" -bmark --headless --start 165500 --report "Über dir\\spaced.json") \
    >"$out/said" 2>&1 || fail "$name: the run from a path with a space failed"
  msg=$(tr -d '\r' <"$out/said")
  [ "$(jq -r .benchmark "$out/Über dir/spaced.json" 2>/dev/null)" = true ] && [ -z "$msg" ] ||
    fail "$name: -bmark after a spaced path: benchmark $(jq -r .benchmark "$out/Über dir/spaced.json" 2>&1), said '$msg'"

  # No sound device (ALSA without a configuration): status 1 and a line that
  # says so.
  (cd "$out" && ALSA_CONFIG_PATH="$tmp/no-sound.conf" timeout 120 wine "$exe" --window) >"$out/said" 2>&1; rc=$?
  msg=$(tr -d '\r' <"$out/said")
  [ $rc -eq 1 ] && printf '%s\n' "$msg" | grep -q '^zyn: the sound device does not open' ||
    fail "$name: a missing sound device gave status $rc and said: $msg"

  # Shots, against Linux's.
  pids=()
  for t in $times; do (cd "$out" && exec wine "$exe" --shot $t "shot_$t.png") & pids+=($!); done
  # The same greetings on a machine whose code page is Cyrillic (1251, as
  # Wine takes it from a Russian locale): the show's Windows-1252 text
  # ("Kr\xFCmelfabrik" is on screen at 124 s) draws the same pixels.
  (cd "$out" && LC_ALL=ru_RU.UTF-8 exec wine "$exe" --shot 124000 "shot_124000_cp1251.png") & pids+=($!)
  for t in $sized_times; do
    (cd "$out" && exec wine "$exe" --size 1920x1080 --shot $t "sized_$t.png" --report "sized_$t.json") & pids+=($!)
  done
  wait "${pids[@]}"
  cmp -s "$out/shot_124000.png" "$out/shot_124000_cp1251.png" ||
    fail "$name: the greetings draw otherwise under code page 1251: $("$png_diff" "$out/shot_124000.png" "$out/shot_124000_cp1251.png")"
  for t in $times; do
    d=$("$png_diff" "$lin/shot_$t.png" "$out/shot_$t.png") || { fail "$name: no shot at $t"; continue; }
    echo "$name shot $t: $d"
    mean=$(echo "$d" | awk '{print $6}')
    differing=$(echo "$d" | awk '{print $2}')
    if [[ "$plain_times" == *" $t "* ]]; then
      if [ "$name" = windows-x86_64 ] || [[ "$exact_times_32" == *" $t "* ]]; then
        [ "$differing" -eq 0 ] || fail "$name shot $t: $differing pixels differ from Linux's frame"
      else
        awk -v m="$mean" -v b="$plain_bound" 'BEGIN { exit !(m <= b) }' || fail "$name shot $t: mean difference $mean over $plain_bound"
      fi
    else
      awk -v m="$mean" -v b="$text_bound" 'BEGIN { exit !(m <= b) }' || fail "$name shot $t: mean difference $mean over $text_bound"
    fi
  done

  # At 1920 x 1080 the same rule (the sized frame is the same GL calls at
  # another size): measured, the 64-bit exe gives Linux's bytes at both, the
  # 32-bit one at 103000 and 878 pixels by up to 3 steps at 62000 (mean
  # 0.0003).
  for t in $sized_times; do
    d=$("$png_diff" "$lin/sized_$t.png" "$out/sized_$t.png") || { fail "$name: no 1920x1080 shot at $t"; continue; }
    echo "$name 1920x1080 shot $t: $d"
    size=$(jq -c .frameSize "$out/sized_$t.json" 2>/dev/null)
    [ "$size" = '{"width":1920,"height":1080,"picture":[240,0,1440,1080],"scale":1.8}' ] ||
      fail "$name 1920x1080 shot $t: the report's frame size is $size"
    if [ "$name" = windows-x86_64 ] || [[ "$exact_times_32" == *" $t "* ]]; then
      [ "$(echo "$d" | awk '{print $2}')" -eq 0 ] || fail "$name 1920x1080 shot $t differs from Linux's: $d"
    else
      awk -v m="$(echo "$d" | awk '{print $6}')" -v b="$plain_bound" 'BEGIN { exit !(m <= b) }' ||
        fail "$name 1920x1080 shot $t differs from Linux's: $d"
    fi
  done

  # Without framebuffer objects the show draws into the window's back
  # buffer: in the hidden window of a shot, the --window and fullscreen
  # (Xvfb's 1024 x 768, the frame at 112, 84), each read back. Each is
  # Linux's back buffer's frame with the frame at the same place, pixel for
  # pixel from the 64-bit exe (the 32-bit one within the bound above); and
  # the back buffer's frame is the target's but for edge pixels
  # (tests/e2e/plain_gl.sh).
  for t in $plain_gl_times; do
    pids=()
    (cd "$out" && exec wine "$exe" --start $((t - 1000)) --shot $t "target_$t.png") & pids+=($!)
    for display in hidden window fullscreen; do
      (cd "$out" && ZYN_SHOT_DISPLAY=$display exec "${no_fbo[@]}" wine "$exe" --start $((t - 1000)) --shot $t \
        "back_${display}_$t.png" --report "back_${display}_$t.json" 2>/dev/null) & pids+=($!)
    done
    wait "${pids[@]}"
    for display in hidden window fullscreen; do
      frame=$(jq -r .frame "$out/back_${display}_$t.json" 2>/dev/null)
      [ "$frame" = back-buffer ] || fail "$name without framebuffer objects ($display): the report's frame is '$frame'"
      [ "$display" = fullscreen ] && at=fullscreen || at=hidden # the frame's place: 112, 84 or 0, 0
      d=$("$png_diff" "$lin/back_${at}_$t.png" "$out/back_${display}_$t.png") || { fail "$name: no back-buffer shot ($display) at $t"; continue; }
      echo "$name back buffer ($display) at $t: $d"
      if [ "$name" = windows-x86_64 ]; then
        [ "$(echo "$d" | awk '{print $2}')" -eq 0 ] || fail "$name back buffer ($display) at $t: differs from Linux's: $d"
      else # the i386 Mesa's x87 maths: measured one pixel by one step at 48000 (or none)
        awk -v m="$(echo "$d" | awk '{print $6}')" -v b="$plain_bound" 'BEGIN { exit !(m <= b) }' ||
          fail "$name back buffer ($display) at $t: differs from Linux's: $d"
      fi
    done
    d=$("$png_diff" "$lin/target_$t.png" "$out/target_$t.png")
    if [ "$name" = windows-x86_64 ]; then
      [ "$(echo "$d" | awk '{print $2}')" = 0 ] || fail "$name target at $t differs from Linux's: $d"
    else # measured: 3 pixels by one step at 48000
      awk -v m="$(echo "$d" | awk '{print $6}')" -v b="$plain_bound" 'BEGIN { exit !(m <= b) }' ||
        fail "$name target at $t differs from Linux's: $d"
    fi
    echo "$name back buffer against the target at $t: $("$png_diff" "$out/target_$t.png" "$out/back_window_$t.png")"
  done

  # Messages of the system's, posted to the window as the user's keys and
  # drags would bring them: the keyboard menu (Alt, F10), the screen saver
  # and the monitor's power-off are refused (an entered menu loop would hold
  # the window, and the close after it would never be seen); a keyboard move
  # enters the system's move loop for 3 s, in which the frames go on
  # (heldFrames; without the timer it stays 0 and the picture stands).
  if [ "$name" = windows-x86_64 ]; then
    (cd "$out" && exec timeout 120 wine "$exe" --window --start 20000 --report held.json) >"$out/held_said" 2>&1 &
    pid=$!
    wine "$(dirname "$exe")/post_messages.exe" wait:10000 keymenu wait:1000 screensave monitorpower wait:1000 \
      move left wait:3000 return wait:500 close >"$out/posted" 2>&1
    wait $pid
    rc=$?
    [ $rc -eq 0 ] || fail "$name: posted system commands: status $rc ($(tr -d '\r' <"$out/held_said"))"
    jq -e '.ended == "close" and .heldFrames >= 10 and .startup.precalcMs < 10000' "$out/held.json" >/dev/null 2>&1 ||
      fail "$name: posted system commands: $(jq -c '{ended, heldFrames, precalcMs: .startup.precalcMs}' "$out/held.json" 2>&1); $(tr -d '\r' <"$out/posted" | tr '\n' ' ')"
    echo "$name held move loop: $(jq -c '{heldFrames, windows: [.windows[].frames]}' "$out/held.json" 2>&1)"
  fi

  # The real window, ended by Escape at start-up and during the show; the
  # second at --size 960x720, whose client area (as GetClientRect says) is
  # that size, and the frame too.
  for pause in 0 3; do
    sized=()
    [ $pause = 3 ] && sized=(--size 960x720)
    (cd "$out" && exec wine "$exe" --window "${sized[@]}" --report "window_$pause.json") &
    pid=$!
    win=$(await_window $pid '^zyn$')
    if [ -z "$win" ]; then
      fail "$name: no window appeared"
      kill $pid 2>/dev/null
      wait $pid
      continue
    fi
    sleep $pause
    if [ ${#sized[@]} -gt 0 ]; then
      client=$(wine "$(dirname "$exe")/post_messages.exe" client 2>/dev/null | tr -d '\r' | awk '{print $3}')
      [ "$client" = 960x720 ] || fail "$name: the --size 960x720 window's client area is '$client'"
    fi
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --window "$win" Escape 2>/dev/null
    for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
      fail "$name: the window did not end on Escape after $pause s"
      kill $pid
      wait $pid
      continue
    fi
    wait $pid
    rc=$?
    [ $rc -eq 0 ] || fail "$name: Escape after $pause s gave status $rc"
    ended=$(jq -r .ended "$out/window_$pause.json" 2>/dev/null)
    [ "$ended" = escape ] || fail "$name: the window run ended by '$ended', not escape"
    if [ ${#sized[@]} -gt 0 ]; then
      size=$(jq -c '.frameSize | [.width, .height, .scale]' "$out/window_$pause.json" 2>/dev/null)
      [ "$size" = '[960,720,1.2]' ] || fail "$name: the --size 960x720 window's frame is $size"
    fi
  done

  # Fullscreen at --size native: the frame is the screen (Xvfb's 1024 x 768),
  # and the show plays to its end from 164.5 s.
  (cd "$out" && timeout 120 wine "$exe" --size native --start 164500 --report native.json) >"$out/said" 2>&1 ||
    fail "$name: fullscreen --size native gave status $? ($(tr -d '\r' <"$out/said"))"
  size=$(jq -c .frameSize "$out/native.json" 2>/dev/null)
  [ "$size" = '{"width":1024,"height":768,"picture":[0,0,1024,768],"scale":1.28}' ] &&
    [ "$(jq -r .ended "$out/native.json" 2>/dev/null)" = end ] ||
    fail "$name: fullscreen --size native: $(jq -c '{ended, frameSize}' "$out/native.json" 2>&1)"

  # A split recording (the 64-bit exe; the 32-bit one runs the same source):
  # a folder from 160 s is two shares' worth, and its bytes are those of one
  # process. The shares are counted while they run.
  if [ "$name" = windows-x86_64 ]; then
    (cd "$out" && exec wine "$exe" --jobs 2 --start 160000 --record split_two) 2>"$out/split.err" &
    pid=$!
    most=0
    while kill -0 $pid 2>/dev/null; do
      n=$(pgrep -fc -- "--record-part .*split_two" 2>/dev/null)
      [ "${n:-0}" -gt "$most" ] && most=$n
      sleep 0.2
    done
    wait $pid
    rc=$?
    [ $rc -eq 0 ] || fail "$name --jobs 2: status $rc: $(tr '\r' '\n' <"$out/split.err" | tail -2)"
    [ "$most" -eq 2 ] || fail "$name --jobs 2 ran $most recording processes, not 2"
    (cd "$out" && wine "$exe" --jobs 1 --start 160000 --record split_one) 2>/dev/null || fail "$name --jobs 1 failed"
    [ "$(ls "$out/split_one" | wc -l)" -eq 337 ] || fail "$name --jobs 1: $(ls "$out/split_one" | wc -l) files, not 336 frames and the song"
    diff -rq "$out/split_one" "$out/split_two" >/dev/null || fail "$name: --jobs 2 and --jobs 1 recordings differ"
    echo "$name split: at most $most recording processes at once"
    # Split at 1920 x 1080: the frames a share sends are the sized ones. The
    # end screen's text is on screen (GDI's glyphs): measured mean 0.07-0.11.
    (cd "$out" && wine "$exe" --size 1920x1080 --jobs 2 --start 164000 --fps 10 --record sized_rec) 2>/dev/null ||
      fail "$name: a 1920x1080 split recording failed"
    cmp -s "$lin/sized_rec/song.wav" "$out/sized_rec/song.wav" || fail "$name: the 1920x1080 recording's sound differs"
    for f in "$lin"/sized_rec/frame_*.png; do
      d=$("$png_diff" "$f" "$out/sized_rec/${f##*/}") || { fail "$name: 1920x1080 recording: no ${f##*/} of that size"; continue; }
      awk -v m="$(echo "$d" | awk '{print $6}')" -v b="$text_bound" 'BEGIN { exit !(m <= b) }' ||
        fail "$name 1920x1080 recording ${f##*/}: mean difference over $text_bound: $d"
    done

    # An encoder that takes nothing (an ffmpeg.exe beside the exe, found
    # first) is a failure after 20 s, and is ended.
    stuck=$tmp/stuck
    mkdir -p "$stuck"
    cp "$exe" "$stuck/zyn.exe"
    cp "$(dirname "$exe")/stuck_encoder.exe" "$stuck/ffmpeg.exe"
    t0=$(date +%s)
    (cd "$stuck" && timeout 120 wine zyn.exe --jobs 1 --fps 10 --start 150000 --record x.mp4) >"$out/said" 2>&1
    rc=$? took=$(($(date +%s) - t0))
    msg=$(tr -d '\r' <"$out/said" | grep zyn:)
    [ $rc -eq 1 ] && [ "$msg" = "zyn: the video encoder stopped: it took nothing for 20 s; nothing was written to x.mp4" ] ||
      fail "$name: a stuck encoder gave status $rc after $took s and said: $msg"
    [ "$took" -lt 60 ] || fail "$name: a stuck encoder took $took s to fail"
    echo "$name stuck encoder: status $rc after $took s"
    # This run's encoder only (its folder is this script's own: another
    # run's stuck encoder may be alive on the same machine), given up to
    # 10 s to go on a loaded machine.
    for _ in $(seq 100); do
      pgrep -f -- "rawvideo.*${tmp##*/}" >/dev/null || break
      sleep 0.1
    done
    pgrep -f -- "rawvideo.*${tmp##*/}" >/dev/null && fail "$name: the stuck encoder still runs"
    ls -A "$stuck" | grep -q partial && fail "$name: a stuck encoder left $(ls -A "$stuck" | grep partial)"
  fi

  # A late start plays the ring's tail from its start frame, then the loop,
  # and runs to the end of the show by itself.
  (cd "$out" && timeout 120 wine "$exe" --window --start 162000 --report late.json) >"$out/late_said" 2>&1
  rc=$?
  [ $rc -eq 0 ] || { fail "$name: --window --start 162000 gave status $rc"; tr -d '\r' <"$out/late_said"; }
  jq -e '.ended == "end" and .sound.startFrame == 7144200 and .sound.outputLatencyMs == 0
         and .demoTimeEnd >= 165000' "$out/late.json" >/dev/null 2>&1 ||
    fail "$name: the late start's report: $(jq -c '{ended, sound, demoTimeEnd}' "$out/late.json" 2>&1)"
done

echo "wine: $(($(date +%s) - start)) s"
finish wine
