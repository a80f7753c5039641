#!/usr/bin/env bash
# Configuring fails on a source of src/platform whose name names no backend
# (cmake/backends.cmake): the tree as it is passes, and each stray name below
# fails with its own file named.
#   backend_names.sh SOURCE_DIR CMAKE
set -uo pipefail
root=$(cd "$1" && pwd) cmake=$2
source "$root/tests/support/scripts.sh"
configure_with() { # SOURCES...
  local list
  list=$(printf '%s;' "$@")
  "$cmake" -DSOURCES="${list%;}" -P "$root/cmake/backends.cmake" 2>&1
}
mapfile -t tree < <(find "$root/src" -name '*.cpp' | sort)
if ! said=$(configure_with "${tree[@]}"); then
  fail "the tree's own platform sources are refused:"
  echo "$said"
fi
for stray in clock/clock_macos.cpp display/helpers.cpp audio/audio_sdl2.cpp stray.cpp; do
  if said=$(configure_with "${tree[@]}" "$root/src/platform/$stray"); then
    fail "src/platform/$stray is taken into every build"
  elif [[ "$said" != *"src/platform/$stray"* ]]; then
    fail "src/platform/$stray is refused without its name:"
    echo "$said"
  fi
done
[ "$script_failures" -eq 0 ] && echo "backend_names: every platform source names its backend; stray names fail configuring"
finish
