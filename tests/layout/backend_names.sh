#!/usr/bin/env bash
# Configuring fails on a source of src/platform whose name names no backend
# (cmake/backends.cmake): the tree as it is passes, and each stray name below
# fails with its own file named.
#   backend_names.sh SOURCE_DIR CMAKE
set -uo pipefail
root=$(cd "$1" && pwd) cmake=$2
check() { # SOURCES...
  local list
  list=$(printf '%s;' "$@")
  "$cmake" -DSOURCES="${list%;}" -P "$root/cmake/backends.cmake" 2>&1
}
mapfile -t tree < <(find "$root/src" -name '*.cpp' | sort)
bad=0
if ! said=$(check "${tree[@]}"); then
  echo "FAIL: the tree's own platform sources are refused:"
  echo "$said"
  bad=1
fi
for stray in clock/clock_macos.cpp display/helpers.cpp audio/audio_sdl2.cpp stray.cpp; do
  if said=$(check "${tree[@]}" "$root/src/platform/$stray"); then
    echo "FAIL: src/platform/$stray is taken into every build"
    bad=1
  elif [[ "$said" != *"src/platform/$stray"* ]]; then
    echo "FAIL: src/platform/$stray is refused without its name:"
    echo "$said"
    bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "backend_names: every platform source names its backend; stray names fail configuring"
exit "$bad"
