#!/usr/bin/env bash
# The Windows zips: each holds one folder with the exe that was built, a
# README.txt, a LICENSE.txt and the licences of what the exe links
# (THIRD-PARTY-LICENSES.txt), with Windows line ends (CR LF), the README
# naming the version.
#
#   zips.sh SOURCE OUT VERSION WIN64_EXE WIN32_EXE
set -u
source=$1 out=$2 version=$3
source "$source/tests/support/scripts.sh"
need unzip unzip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every line ends with CR LF: as many CR LF pairs as line feeds, no other CR,
# and an end of line at the end.
crlf_only() {
  local lf crlf cr
  lf=$(tr -cd '\n' <"$1" | wc -c)
  crlf=$(grep -c $'\r$' "$1")
  cr=$(tr -cd '\r' <"$1" | wc -c)
  [ "$lf" -gt 0 ] && [ "$crlf" -eq "$lf" ] && [ "$cr" -eq "$lf" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]
}

for arch_exe in "win64:$4" "win32:$5"; do
  arch=${arch_exe%%:*} exe=${arch_exe#*:}
  name=zyn-$version-$arch
  zip=$out/$name.zip
  [ -f "$zip" ] || { fail "no $zip"; continue; }
  unzip -tq "$zip" >/dev/null || fail "$name.zip: unzip -t finds it damaged"
  listing=$(unzip -Z1 "$zip" | tr '\n' ' ')
  [ "$listing" = "$name/zyn.exe $name/README.txt $name/LICENSE.txt $name/THIRD-PARTY-LICENSES.txt " ] ||
    fail "$name.zip lists: $listing"
  unzip -q "$zip" -d "$work/$arch" || { fail "$name.zip does not unpack"; continue; }
  cmp -s "$work/$arch/$name/zyn.exe" "$exe" || fail "$name.zip: zyn.exe is not the built $exe"
  for f in README.txt LICENSE.txt THIRD-PARTY-LICENSES.txt; do
    crlf_only "$work/$arch/$name/$f" || fail "$name.zip: $f has lines without CR LF"
  done
  tr -d '\r' <"$work/$arch/$name/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "$name.zip: LICENSE.txt is not LICENSE"
  # Every library the exe links statically, with its licence.
  for library in 'MinGW-w64' 'winpthreads' 'libstdc++' 'GCC RUNTIME LIBRARY EXCEPTION' 'zlib' 'Jean-loup Gailly' 'stb' 'Sean Barrett'; do
    grep -qF -e "$library" "$work/$arch/$name/THIRD-PARTY-LICENSES.txt" || fail "$name.zip: THIRD-PARTY-LICENSES.txt never names $library"
  done
  head -n 1 "$work/$arch/$name/README.txt" | grep -qF "zyn $version for Windows" || fail "$name.zip: README.txt does not name version $version"
  # What a Windows user needs to be told.
  for topic in 'Escape' '-bmark' '--window' '--record' 'ffmpeg.exe' 'PATH' 'LICENSE.txt'; do
    grep -qF -e "$topic" "$work/$arch/$name/README.txt" || fail "$name.zip: README.txt never mentions $topic"
  done
  grep -q '@VERSION@' "$work/$arch/$name/README.txt" && fail "$name.zip: README.txt still says @VERSION@"
  echo "release: $name.zip $(stat -c %s "$zip") bytes"
done
finish
