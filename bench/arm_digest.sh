#!/usr/bin/env bash
# The whole digest of the ARM builds under qemu against this machine's, all
# 51 lines (start-up, meshes, textures, song and the ten frames) with every
# build drawing on softpipe, for a release. (./test compares the first 41
# and two frames; llvmpipe's frames depend on the processor, softpipe's do
# not.) About 20 minutes for each build on a loaded 15-core machine, the two
# side by side.
#
#   bench/arm_digest.sh [BUILD]     BUILD: the native build (default build/,
#                                   as ./test makes it, with build/arm-arm64
#                                   and build/arm-armhf beside it)
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 GALLIUM_DRIVER=softpipe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$build/digest" "$build/arm-arm64/digest" "$build/arm-armhf/digest"; do
  [ -x "$f" ] || { echo "arm_digest: $f is missing (./test, or cmake -DZYN_ARM=ON, builds it)" >&2; exit 1; }
done
run() { # NAME COMMAND...
  local name=$1 start
  shift
  start=$(date +%s)
  "$@" >"$work/$name.txt" 2>"$work/$name.err" || { echo "arm_digest: $name failed:"; cat "$work/$name.err"; }
  echo "$(($(date +%s) - start))" >"$work/$name.s"
}
run native "$build/digest" &
run arm64 qemu-aarch64 "$build/arm-arm64/digest" &
run armhf qemu-arm "$build/arm-armhf/digest" &
wait
fail=0
echo "arm_digest: native softpipe $(cat "$work/native.s") s, $(grep -c . "$work/native.txt") lines, on $(nproc) cores (load $(cut -d' ' -f1 /proc/loadavg))"
for a in arm64 armhf; do
  same=$(grep -cxFf "$work/native.txt" "$work/$a.txt")
  echo "arm_digest: $a under qemu $(cat "$work/$a.s") s: $same of $(grep -c . "$work/native.txt") lines the same"
  diff "$work/native.txt" "$work/$a.txt" || fail=1
done
exit $fail
