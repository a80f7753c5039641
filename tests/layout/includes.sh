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
# Prints every include that points up or sideways, every include of a header
# private to platform, and every system header outside platform, and fails
# if there is one.
#   includes.sh [SOURCE_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/../..}/src"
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
bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  from=${rel%%/*}
  [ "$rel" = main.cpp ] && from=main
  [ -n "${floor[$from]+set}" ] || { echo "$rel: folder $from has no floor"; bad=1; continue; }
  while IFS= read -r inc; do
    to=${inc%%/*}
    [ "$to" = "$from" ] && continue
    if [ -z "${floor[$to]+set}" ]; then
      echo "$rel: includes \"$inc\" from a folder with no floor"; bad=1
    elif [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
      echo "$rel: includes \"$inc\" ($to is not below $from)"; bad=1
    fi
    if [ "$to" = platform ]; then
      seam=${inc#platform/}
      seam=${seam%%/*}
      if [ "$inc" != "platform/$seam/$seam.h" ]; then
        echo "$rel: includes \"$inc\", which is private to platform (the front is platform/$seam/$seam.h)"; bad=1
      fi
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
  [ "$from" = platform ] && continue
  while IFS= read -r inc; do
    [[ "$standard" == *" $inc "* ]] && continue
    echo "$rel: includes <$inc>, a system header, outside platform"; bad=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
[ "$bad" -eq 0 ] && echo "includes: every include in src/ points down, only to the fronts of platform,"\
  "and only platform includes the system"
exit "$bad"
