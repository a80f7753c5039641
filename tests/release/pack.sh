#!/usr/bin/env bash
# Packs the release files of the test build (dist/pack.sh) into OUT for the
# tests beside this one (under umask 077), with the web page when ./build-web
# has made it (the test web_page runs first), and checks the folder: exactly
# the files of this version, each named in SHA256SUMS with its sum. Packed
# again under another umask, time zone, locale and temporary folder, from
# programs with other file times, every file has the same bytes.
#
#   pack.sh SOURCE BUILD OUT [--deb ARM_BUILD]... [WIN64_EXE WIN32_EXE]
set -u
source=$1 build=$2 out=$3
shift 3
debs=()
while [ $# -ge 2 ] && [ "$1" = --deb ]; do
  debs+=(--deb "$2")
  shift 2
done
source "$source/tests/support/scripts.sh"
need cpack cmake
need dpkg-shlibdeps dpkg-dev
need sha256sum coreutils
[ $# -eq 0 ] || { need zip zip; need makensis nsis; }
rm -rf "$out" "$out-again"
web=()
page=$source/build-browser/page
if [ -f "$page/zyn.wasm" ] && [ -f "$page/zyn-mt.wasm" ]; then
  web=(--web "$page")
else
  echo "release: no web page in $page (./build-web makes it): no web zip"
fi
start=$(date +%s)
# Under a builder's strictest umask: what it makes must not depend on it.
(umask 077 && bash "$source/dist/pack.sh" "$out" "$build" "$@" "${web[@]}" "${debs[@]}") || abort "dist/pack.sh"
echo "release: packed in $(($(date +%s) - start)) s"

version=$("$build/zyn" --version | sed -n 's/^zyn //p')
names=("zyn_${version}_amd64.deb")
for ((i = 1; i < ${#debs[@]}; i += 2)); do
  arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "${debs[$i]}/CPackConfig.cmake")
  names+=("zyn_${version}_$arch.deb")
done
[ $# -eq 0 ] || names+=("zyn-$version-win64.zip" "zyn-$version-win32.zip" "zyn-$version-win64-setup.exe" "zyn-$version-win32-setup.exe")
[ ${#web[@]} -eq 0 ] || names+=("zyn-$version-web.zip")
[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ] || names+=("zyn-$version.tar.gz")
in_order() { LC_ALL=C sort | tr '\n' ' '; }
expected=$(printf '%s\n' "${names[@]}" | in_order)
got=$(cd "$out" && ls | grep -vx SHA256SUMS | in_order)
check "the folder holds '$got', not '$expected'" [ "$got" = "$expected" ]
listed=$(awk '{ print $2 }' "$out/SHA256SUMS" | in_order)
check "SHA256SUMS names '$listed', not '$expected'" [ "$listed" = "$expected" ]
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"

# The same programs, copied with a time stamp of now, packed again elsewhere.
again=$out-again
mkdir -p "$again/programs"
args=("$build")
if [ $# -gt 0 ]; then
  for arch in 64 32; do
    mkdir -p "$again/programs/win$arch"
    cp "$1" "$again/programs/win$arch/zyn.exe"
    cp "$(dirname "$1")/CMakeCache.txt" "$again/programs/win$arch/"
    args+=("$again/programs/win$arch/zyn.exe")
    shift
  done
fi
start=$(date +%s)
# Its work folder on another file system where there is one (tmpfs reports
# other folder sizes than a disk's).
other_tmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && other_tmp=/dev/shm
(umask 002 && TMPDIR=$other_tmp TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 bash "$source/dist/pack.sh" "$again/files" "${args[@]}" "${web[@]}" "${debs[@]}") >/dev/null ||
  abort "dist/pack.sh, the second time"
if ! (cd "$again/files" && sha256sum --quiet -c "$out/SHA256SUMS") >/dev/null 2>&1; then
  fail "packed again, the files differ:"
  (cd "$again/files" && sha256sum -c "$out/SHA256SUMS" | grep -v ': OK$')
fi
echo "release: packed again with the same bytes in $(($(date +%s) - start)) s"
rm -rf "$again"
finish
