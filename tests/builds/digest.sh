#!/usr/bin/env bash
# The show's numbers do not depend on how it is compiled: Release (-O3) builds
# of the digest tool, one by GCC and one by clang, print the same lines as this
# build's digest (the meshes, the textures, the song and a frame in each
# window). The two builds make only the digest and its library, in OTHER, and
# are kept there, so a later run rebuilds only what changed.
#
#   digest.sh SOURCE DIGEST OTHER CMAKE
# (ZYN_WERROR=ON in the environment: their warnings are errors too.)
set -u
source=$1 digest=$2 other=$3 cmake=$4
source "$source/tests/support/scripts.sh"
mkdir -p "$other"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2

"$digest" > "$other/this.txt" 2> "$other/this.err" &
this=$!
pids=()
names=()
for compiler in gcc clang; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
  esac
  dir="$other/release-$compiler"
  if ! { "$cmake" -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DZYN_WERROR="${ZYN_WERROR:-OFF}" &&
         "$cmake" --build "$dir" --target digest -j"$jobs"; } > "$dir.log" 2>&1; then
    fail "the $compiler Release build of the digest (its last lines follow)"
    tail -20 "$dir.log"
    continue
  fi
  "$dir/digest" > "$other/$compiler.txt" 2> "$other/$compiler.err" &
  pids+=($!)
  names+=($compiler)
done

if ! wait $this || [ "$(grep -c . "$other/this.txt")" -ne 51 ]; then
  fail "this build's digest did not finish"
  cat "$other/this.err"
fi
for i in "${!pids[@]}"; do
  compiler=${names[$i]}
  if ! wait ${pids[$i]}; then
    fail "the $compiler Release digest did not finish"
    cat "$other/$compiler.err"
  elif ! diff "$other/this.txt" "$other/$compiler.txt"; then
    fail "the $compiler Release build computes other numbers (lines above: < this build, > $compiler -O3)"
  fi
done
[ "$script_failures" -eq 0 ] && echo "the digests of this build, GCC -O3 and clang -O3 agree ($(grep -c . "$other/this.txt") lines)"
finish
