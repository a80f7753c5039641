#!/usr/bin/env bash
# The floors of src/: each folder may include its own files and those of the
# floors below it, never those above or beside it. From the bottom:
#
#   platform   the seam to the system (SDL, EGL, FreeType, the clock, files):
#              one folder per seam; the floors above include only its front,
#              platform/<seam>/<seam>.h, never a backend's header
#   fixedgl    the show's OpenGL: 1.1 directly or the fixed-function layer
#              over OpenGL ES 3 (below everything that draws)
#   core       process-wide state, random sequence, clocks, assets, counters,
#              the show's time constants, the window and message pump
#   bitmap_font  the bitmap font and the progress display
#   geometry textures music    the subsystems, side by side
#   layers     the 2D layer compositor (on the textures)
#   scenes     the ten scene bodies and their data
#   show       start-up, the timeline and frame loop, benchmark, options, report
#   record     off-line runs: recording, shots, splitting, joining
#   main       src/main.cpp
#
# Outside platform, a <...> include is the C or C++ standard library, OpenGL
# and GLU (which the show calls directly), or an x86 intrinsics header of the
# compiler; anything else of the system (unistd.h, poll.h, sys/..., windows.h,
# the signals) belongs behind the platform seam.
#
# Above platform and fixedgl, the show draws only through fixedgl/gl.h's
# routes: every gl* or glu* name that src/, tools/, tests/, bench/ and fuzz/
# call is one gl.h routes (so that `--gl es` draws it through the layer, and
# a name the layer lacks is found here, not in a frame). The exceptions, which
# must reach the 1.1 driver itself:
#  - in tests/, the queries of a 1.1 context's own state (what the show left
#    enabled, bound or set, its errors, its textures read back, gluProject
#    with its matrices): they check the 1.1 driver, and the layer keeps no
#    such state; such a test runs on 1.1 only
#  - in tools/view_meshes.cpp, glLightModelfv: its pictures are lit by three
#    lights and a light model's ambient, more than the layer draws (it opens
#    1.1 only)
# The tools, tests and benchmarks include, as src/ does, only the fronts of
# platform.
#
# Prints every include that points up or sideways, every include of a header
# private to platform, every system header outside platform and every call of
# a name that is not routed, and fails if there is one.
#   includes.sh [SOURCE_DIR]
set -euo pipefail
source "$(dirname "$0")/../support/scripts.sh"
root="${1:-$(dirname "$0")/../..}"
src="$root/src"
declare -A floor=(
  [platform]=0 [fixedgl]=1 [core]=2 [bitmap_font]=3
  [geometry]=4 [textures]=4 [music]=4
  [layers]=5 [scenes]=6 [show]=7 [record]=8 [main]=9
)
# The C++ standard headers, and the C ones in both spellings (<cstdio>,
# <stdio.h>), but <csignal>: signals are the platform's.
standard=" algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cuchar cwchar cwctype
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h stdarg.h
  stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
  GL/gl.h GL/glu.h GL/glext.h emmintrin.h xmmintrin.h"
standard=" $(printf '%s ' $standard)" # one space between names, and around them
while IFS= read -r file; do
  rel=${file#"$src"/}
  from=${rel%%/*}
  [ "$rel" = main.cpp ] && from=main
  [ -n "${floor[$from]+set}" ] || { fail "$rel: folder $from has no floor"; continue; }
  while IFS= read -r inc; do
    to=${inc%%/*}
    [ "$to" = "$from" ] && continue
    if [ -z "${floor[$to]+set}" ]; then
      fail "$rel: includes \"$inc\" from a folder with no floor"
    elif [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
      fail "$rel: includes \"$inc\" ($to is not below $from)"
    fi
    if [ "$to" = platform ]; then
      seam=${inc#platform/}
      seam=${seam%%/*}
      if [ "$inc" != "platform/$seam/$seam.h" ]; then
        fail "$rel: includes \"$inc\", which is private to platform (the front is platform/$seam/$seam.h)"
      fi
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
  [ "$from" = platform ] && continue
  while IFS= read -r inc; do
    [[ "$standard" == *" $inc "* ]] && continue
    fail "$rel: includes <$inc>, a system header, outside platform"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# The fronts of platform, from tools/, tests/, bench/ and fuzz/ as well.
while IFS= read -r file; do
  rel=${file#"$root"/}
  while IFS= read -r inc; do
    seam=${inc#platform/}
    seam=${seam%%/*}
    [ "$inc" = "platform/$seam/$seam.h" ] ||
      { fail "$rel: includes \"$inc\", which is private to platform (the front is platform/$seam/$seam.h)"; }
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(platform\/[^"]*\)".*/\1/p' "$file")
done < <(find "$root/tools" "$root/tests" "$root/bench" "$root/fuzz" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

# The GL names called, against those fixedgl/gl.h routes. A GL name is one
# that OpenGL's or GLU's headers declare; the show's own names that begin
# with gl (glProcAddress, glRoute) are not.
gl_headers=/usr/include/GL
[ -f "$gl_headers/gl.h" ] || abort "includes: no $gl_headers/gl.h to read the GL names from (libgl-dev)"
api=" $(cat "$gl_headers/gl.h" "$gl_headers/glext.h" "$gl_headers/glu.h" |
        grep -oE '\bglu?[A-Z][A-Za-z0-9]*[[:space:]]*\(' | sed 's/[[:space:]]*($//' | sort -u | tr '\n' ' ') "
routed=" $(sed -n 's/^#define \(glu\{0,1\}[A-Za-z0-9]*\) route_.*/\1/p' "$src/fixedgl/gl.h" | tr '\n' ' ') "
test_queries=" glGetBooleanv glGetDoublev glGetError glGetIntegerv glGetTexImage glGetTexLevelParameteriv
  glGetTexParameterfv glGetTexParameteriv glIsEnabled gluProject "
test_queries=" $(printf '%s ' $test_queries)"
declare -A allowed=([tools/view_meshes.cpp]=" glLightModelfv ")
while IFS= read -r file; do
  rel=${file#"$root"/}
  case $rel in src/platform/* | src/fixedgl/*) continue ;; esac
  # Comments and strings name calls without making them.
  while IFS= read -r name; do
    [[ "$api" == *" $name "* ]] || continue
    [[ "$routed" == *" $name "* ]] && continue
    [[ $rel == tests/* && "$test_queries" == *" $name "* ]] && continue
    [[ "${allowed[$rel]:-}" == *" $name "* ]] && continue
    fail "$rel: calls $name, which fixedgl/gl.h does not route (add it there and to the layer)"
  done < <(sed -e 's://.*$::' -e 's/"[^"]*"//g' "$file" | grep -oE '\bglu?[A-Z][A-Za-z0-9]*[[:space:]]*\(' |
             sed 's/[[:space:]]*($//' | sort -u)
done < <(find "$src" "$root/tools" "$root/tests" "$root/bench" "$root/fuzz" -type f \
           \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)

[ "$script_failures" -eq 0 ] && echo "includes: every include in src/ points down, only to the fronts of platform,"\
  "and only platform includes the system; tools/, tests/, bench/ and fuzz/ include only the fronts of"\
  "platform; every GL call above platform is routed"
finish
