#!/usr/bin/env bash
# Packs the release files of one build of zyn into a folder:
#
#   dist/pack.sh [--deb BUILD]... OUT LINUX_BUILD [WIN64_EXE WIN32_EXE]
#
# makes, in OUT,
#   zyn_VERSION_amd64.deb        cpack's Debian package of LINUX_BUILD (see
#                                cmake/package.cmake), named for the build's
#                                architecture, and one of each --deb BUILD
#                                (zyn_VERSION_arm64.deb, _armhf.deb: the ARM
#                                builds)
#   zyn-VERSION-win64.zip        a folder zyn-VERSION-win64 with zyn.exe,
#   zyn-VERSION-win32.zip        README.txt and LICENSE.txt (CR LF line ends)
#   zyn-VERSION-win64-setup.exe  the installers (dist/windows/zyn.nsi)
#   zyn-VERSION-win32-setup.exe
#   SHA256SUMS                   of the files above, for sha256sum -c
# The Windows files only when the two exes are given. VERSION is the
# project's (CMakeLists.txt), read from LINUX_BUILD; each exe's build folder
# must say the same. Earlier release files in OUT are replaced. ./release
# builds the three programs and runs this; the tests run it on the test
# build's programs.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
debs=()
while [ $# -gt 0 ] && [ "$1" = --deb ]; do
  [ $# -ge 2 ] || break
  debs+=("$(cd "$2" && pwd)")
  shift 2
done
if [ $# -ne 2 ] && [ $# -ne 4 ]; then
  echo "usage: dist/pack.sh [--deb BUILD]... OUT LINUX_BUILD [WIN64_EXE WIN32_EXE]" >&2
  exit 2
fi
out=$1
build=$(cd "$2" && pwd)
debs=("$build" "${debs[@]}")
project_version() { sed -n "s/^CMAKE_PROJECT_VERSION:STATIC=//p" "$1/CMakeCache.txt" 2>/dev/null || true; }
version=$(project_version "$build")
[ -n "$version" ] || { echo "pack: $build is no configured build folder of zyn" >&2; exit 1; }
# Each package's architecture is its build's (cmake/package.cmake), one
# package for each.
deb_arch() { sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$1/CPackConfig.cmake" 2>/dev/null || true; }
arches=" "
for b in "${debs[@]}"; do
  v=$(project_version "$b") a=$(deb_arch "$b")
  [ "$v" = "$version" ] || { echo "pack: $b was configured as version '$v', not $version" >&2; exit 1; }
  [ -n "$a" ] || { echo "pack: $b names no package architecture (configure it again)" >&2; exit 1; }
  [[ "$arches" != *" $a "* ]] || { echo "pack: two builds for $a" >&2; exit 1; }
  arches+="$a "
done
windows=()
if [ $# -eq 4 ]; then
  windows=("win64:$(realpath "$3")" "win32:$(realpath "$4")")
  for w in "${windows[@]}"; do
    exe=${w#*:}
    [ -f "$exe" ] || { echo "pack: $exe is missing" >&2; exit 1; }
    v=$(project_version "$(dirname "$exe")")
    [ "$v" = "$version" ] || { echo "pack: $exe was built as version '$v', not $version" >&2; exit 1; }
  done
fi
for tool in cpack:cmake dpkg-shlibdeps:dpkg-dev zip:zip makensis:nsis; do
  [ ${#windows[@]} -gt 0 ] || case $tool in zip:*|makensis:*) continue ;; esac
  command -v "${tool%%:*}" >/dev/null ||
    { echo "pack: ${tool%%:*} is missing: install the package ${tool#*:} (./setup --for test)" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/zyn_*.deb "$out"/zyn-*-win*.zip "$out"/zyn-*-win*-setup.exe "$out/SHA256SUMS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The zips' files carry the time of the commit they are built from.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)}
took() { echo "pack: $1 in $(($(date +%s) - $2)) s"; }

files=()
for b in "${debs[@]}"; do
  start=$(date +%s)
  arch=$(deb_arch "$b")
  deb=zyn_${version}_$arch.deb
  if ! cpack --config "$b/CPackConfig.cmake" -G DEB -B "$work/deb-$arch" >"$work/cpack.log" 2>&1; then
    echo "pack: cpack failed for $arch:" >&2
    tail -n 20 "$work/cpack.log" >&2
    exit 1
  fi
  mv "$work/deb-$arch/$deb" "$out/"
  took "$deb" $start
  files+=("$deb")
done

# Windows reads text files with CR LF line ends (Notepad before 2018 shows
# the whole file on one line otherwise).
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
for w in "${windows[@]}"; do
  arch=${w%%:*} exe=${w#*:}
  start=$(date +%s)
  name=zyn-$version-$arch
  mkdir -p "$work/$name"
  cp "$exe" "$work/$name/zyn.exe"
  crlf "$source/dist/windows/README.txt" | sed "s/@VERSION@/$version/g" >"$work/$name/README.txt"
  crlf "$source/LICENSE" >"$work/$name/LICENSE.txt"
  chmod 644 "$work/$name/README.txt" "$work/$name/LICENSE.txt"
  chmod 755 "$work/$name/zyn.exe"
  TZ=UTC touch -d "@$epoch" "$work/$name" "$work/$name"/*
  (cd "$work" && TZ=UTC zip -X -9 -q -r "$out/$name.zip" "$name/zyn.exe" "$name/README.txt" "$name/LICENSE.txt")
  if ! makensis -V2 -DVERSION="$version" -DARCH="$arch" -DFILES="$work/$name" -DOUTFILE="$out/$name-setup.exe" \
       "$source/dist/windows/zyn.nsi" >"$work/makensis.log" 2>&1; then
    echo "pack: makensis failed for $arch:" >&2
    tail -n 20 "$work/makensis.log" >&2
    exit 1
  fi
  took "$name.zip and $name-setup.exe" $start
  files+=("$name.zip" "$name-setup.exe")
done

(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS)
echo "pack: $out:"
(cd "$out" && ls -l "${files[@]}" SHA256SUMS | awk '{ printf "  %10d  %s\n", $5, $9 }')
