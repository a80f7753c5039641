#!/usr/bin/env bash
# Packs the release files of the test build (dist/pack.sh) into OUT for the
# tests beside this one, and checks the folder: exactly the files of this
# version, each named in SHA256SUMS with its sum.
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
rm -rf "$out"
start=$(date +%s)
bash "$source/dist/pack.sh" "${debs[@]}" "$out" "$build" "$@" || abort "dist/pack.sh"
echo "release: packed in $(($(date +%s) - start)) s"

version=$("$build/zyn" --version | sed -n 's/^zyn //p')
names=("zyn_${version}_amd64.deb")
for ((i = 1; i < ${#debs[@]}; i += 2)); do
  arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "${debs[$i]}/CPackConfig.cmake")
  names+=("zyn_${version}_$arch.deb")
done
[ $# -eq 0 ] || names+=("zyn-$version-win64.zip" "zyn-$version-win32.zip" "zyn-$version-win64-setup.exe" "zyn-$version-win32-setup.exe")
in_order() { LC_ALL=C sort | tr '\n' ' '; }
expected=$(printf '%s\n' "${names[@]}" | in_order)
got=$(cd "$out" && ls | grep -vx SHA256SUMS | in_order)
check "the folder holds '$got', not '$expected'" [ "$got" = "$expected" ]
listed=$(awk '{ print $2 }' "$out/SHA256SUMS" | in_order)
check "SHA256SUMS names '$listed', not '$expected'" [ "$listed" = "$expected" ]
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
finish
