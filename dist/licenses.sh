#!/usr/bin/env bash
# Prints the copyright and licence of every component that a download links
# or carries beside zyn's own code, as Debian's package of each states them
# (/usr/share/doc/PACKAGE/copyright):
#
#   dist/licenses.sh windows   zyn.exe: MinGW-w64's runtime and winpthreads,
#                              GCC's runtime (libstdc++, libgcc), zlib, stb
#   dist/licenses.sh web       zyn.wasm: FreeType, stb, the Liberation fonts
#                              it draws with, emscripten's runtime (libc, libc++)
set -euo pipefail
# kind | package whose copyright file is taken | what it is
components='
windows|mingw-w64-common|MinGW-w64: the C runtime and the thread library (winpthreads)
windows|gcc-mingw-w64-base|GCC: the C++ runtime (libstdc++) and libgcc
windows|libz-mingw-w64-dev|zlib: compression for the PNG files
windows|libstb-dev|stb: the PNG writer (stb_image_write)
web|libfreetype6|FreeType: the text rasteriser
web|libstb-dev|stb: the PNG writer (stb_image_write)
web|fonts-liberation2|The Liberation fonts, carried in the program
web|emscripten|emscripten: the C and C++ runtime of the WebAssembly program
'
kind=${1:-}
grep -q "^$kind|" <<<"$components" || { echo "usage: dist/licenses.sh windows|web" >&2; exit 2; }
rule=$(printf '=%.0s' {1..72})
echo "The zyn download holds code or data of the components below. Each one's"
echo "copyright and licence follows, as Debian's package of it states them."
while IFS='|' read -r k package what; do
  [ "$k" = "$kind" ] || continue
  file=/usr/share/doc/$package/copyright
  [ -f "$file" ] || { echo "licenses: $file is missing: install the package $package (./setup --for release)" >&2; exit 1; }
  printf '\n%s\n%s (Debian package %s)\n%s\n\n' "$rule" "$what" "$package" "$rule"
  cat "$file"
done <<<"$components"
