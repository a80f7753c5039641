#!/usr/bin/env bash
# --report on real headless runs, ended early by SIGTERM (a clean end:
# "ended": "signal"): the JSON parses, has its fields and holds consistent
# figures. Usage: report.sh path/to/zyn
set -euo pipefail
zyn=$1
source "$(dirname "$0")/../support/scripts.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Starts zyn with the given arguments, sends SIGTERM after a few seconds and
# checks the exit status 0.
run_until_term() {
    local out=$1
    shift
    "$zyn" "$@" >"$out" 2>"$tmp/stderr" &
    local pid=$!
    sleep 4
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || abort "zyn $* ended with status $status: $(cat "$tmp/stderr")"
}

# The checks every report passes; $1 the file, $2 true/false for benchmark.
check_report() {
    jq -e --argjson bench "$2" '
      def weights: [21.77, 10.66, 14.09, 13.07, 12.54, 9.67, 12.53, 13.22, 10.84];
      # The show rounds ties to even: 384 ms of start-up is 7812.5, scored 7812.
      def nearest: floor as $f | (. - $f) as $r
        | if $r > 0.5 then $f + 1 elif $r < 0.5 then $f elif $f % 2 == 0 then $f else $f + 1 end;
      (keys == (["benchScore", "benchSum", "benchmark", "cores", "cpuScore", "demoTimeEnd", "ended",
                 "frame", "frameSize", "gl", "heldFrames", "mode", "renderer", "sound", "startup", "version", "windows"] | sort))
      and .gl == "1.1" and .frame == "target" and .heldFrames == 0
      and (.startup | keys == ["meshes", "precalcMs", "progressSteps", "randomDraws", "textures"])
      and (.sound | keys == ["lost", "musicStart", "outputLatencyMs", "resyncs", "startFrame", "startMs"])
      and .sound.outputLatencyMs == 0 and .sound.resyncs == 0 and .sound.lost == null
      and .mode == "headless" and .benchmark == $bench and .ended == "signal"
      and (.version | type == "string") and (.renderer | length > 0) and .cores >= 1
      and .startup.precalcMs >= 0 and (.startup.textures | type == "array")
      and (.startup.meshes | all(.vertices > 0 and .faces > 0 and .edges > 0))
      and .cpuScore == ((3000000 / ([.startup.precalcMs, 1] | max)) | nearest)
      and ([.windows[].window] == [range(1; 10)])
      # The weights are 32-bit floats: allow their rounding.
      and ([range(0; 9) as $i | .windows[$i] | ((.score - .frames / weights[$i]) | fabs) < 0.0001 + .score * 1e-6]
           | all)
      and .demoTimeEnd > .sound.startMs and .demoTimeEnd < 165600
      and (.benchSum as $sum | ((.benchSum - (.cpuScore + ([.windows[].score] | add))) | fabs) < 0.01 + $sum * 1e-6)
      and ((.benchScore - .benchSum) | fabs <= 0.5)
    ' "$1" >/dev/null || fail "the report $(basename "$1") fails its checks: $(cat "$1")"
}

# Benchmark mode, the report on stdout: stdout holds nothing else.
run_until_term "$tmp/stdout.json" -bmark --headless --report -
check_report "$tmp/stdout.json" true
check "stdout holds the report alone" [ "$(wc -l <"$tmp/stdout.json")" -eq 1 ]
# The score line ran: frames were counted in window 1 and the score holds them.
jq -e '.windows[0].frames > 0 and .benchScore > 0' "$tmp/stdout.json" >/dev/null ||
  fail "no frames counted in window 1, or no score: $(jq -c '{windows: .windows[0], benchScore}' "$tmp/stdout.json")"

# A plain run into a file, over an old one.
echo "old" >"$tmp/run.json"
run_until_term /dev/null --headless --report "$tmp/run.json"
check_report "$tmp/run.json" false
[ "$(ls "$tmp" | grep -c 'run.json')" -eq 1 ] || fail "a temporary file was left behind: $(ls "$tmp" | tr '\n' ' ')"

# A late start: the sound starts at the frame of that demo time, and no frame
# ran before it.
run_until_term /dev/null --headless --start 100000 --report "$tmp/late.json"
check_report "$tmp/late.json" false
jq -e '.sound.startMs == 100000 and .sound.startFrame == 4410000 and .demoTimeEnd > 100000' "$tmp/late.json" \
    >/dev/null || fail "the late start's report: $(cat "$tmp/late.json")"

# An off-line run (a shot on the virtual clock) reports as a record run that
# ran to its end.
"$zyn" --shot 30000 "$tmp/shot.png" --report "$tmp/shot.json" 2>"$tmp/stderr" || fail "--shot 30000: $(cat "$tmp/stderr")"
jq -e '.mode == "record" and .ended == "end" and .demoTimeEnd == 30000 and .windows[2].frames > 0' \
    "$tmp/shot.json" >/dev/null || fail "the shot's report: $(cat "$tmp/shot.json")"

# A report that cannot be written is refused before the show starts, as a
# bad command line.
status=0
timeout 20 "$zyn" --headless --report "$tmp/missing/run.json" 2>"$tmp/stderr" || status=$?
check "an unwritable report gives status 2 (got $status)" [ "$status" -eq 2 ]
grep -q "cannot write the report" "$tmp/stderr" || fail "an unwritable report gives no reason: $(cat "$tmp/stderr")"
finish report
