#!/usr/bin/env bash
# Record speed of the whole show at 60 fps: into a video (rendering and
# encoding) and into a folder of PNG frames (no video encoding), with the
# processes --record picks on this machine, or those given as $2.
#
#   bench/record.sh build/zyn [jobs]
set -eu
zyn="$1"
jobs=${2:+--jobs $2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
for target in show.mp4 frames; do
  start=$(date +%s.%N)
  "$zyn" $jobs --record "$work/$target" 2>/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v t="$target" -v c="$cores" -v j="${2:-default}" 'BEGIN {
    w = e - s
    printf "record %-9s 9936 frames in %6.1f s = %5.1f frames per second (%.2f x the show'"'"'s 165.6 s)  [jobs %s, cores %d]\n",
           t, w, 9936 / w, w / 165.6, j, c }'
done
