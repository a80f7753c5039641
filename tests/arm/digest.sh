#!/usr/bin/env bash
# An ARM build computes this build's numbers: its digest, run under qemu's
# emulator, prints the same start-up, mesh, texture and song lines as this
# build's digest, and the same frames at the times given when both draw with
# softpipe. (With llvmpipe the frames depend on the processor: its code
# generator's, not the show's. bench/arm_digest.sh compares all ten frames.)
#
#   digest.sh EMULATOR ARM_DIGEST DIGEST MS,MS,...
set -u
emulator=$1 arm=$2 native=$3 shots=$4
source "$(dirname "$0")/../support/scripts.sh"
need "$emulator" qemu-user
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 GALLIUM_DRIVER=softpipe
"$native" --shots "$shots" >"$work/native.txt" 2>"$work/native.err" ||
  { cat "$work/native.err"; abort "this build's digest failed (its errors above)"; }
start=$(date +%s)
"$emulator" "$arm" --shots "$shots" >"$work/arm.txt" 2>"$work/arm.err" ||
  { cat "$work/arm.err"; abort "$emulator $arm failed (its errors above)"; }
took=$(($(date +%s) - start))
lines=$((41 + $(tr ',' '\n' <<<"$shots" | grep -c .)))
[ "$(grep -c . "$work/native.txt")" -eq $lines ] || abort "this build's digest printed other than $lines lines"
diff "$work/native.txt" "$work/arm.txt" ||
  fail "the ARM build computes other numbers (lines above: < this build, > $emulator $(basename "$(dirname "$arm")"))"
echo "digest: $lines lines, frames $shots on softpipe; $emulator took $took s on $(nproc) cores"
finish digest
