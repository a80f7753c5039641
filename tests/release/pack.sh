#!/usr/bin/env bash
# Packs the release files of the test build (dist/pack.sh) into OUT for the
# tests beside this one (under umask 077), and checks the folder: exactly the files of this
# version, each named in SHA256SUMS with its sum.
#
#   pack.sh SOURCE BUILD OUT [WIN64_EXE WIN32_EXE]
set -u
source=$1 build=$2 out=$3
shift 3
source "$source/tests/support/scripts.sh"
need cpack cmake
need dpkg-shlibdeps dpkg-dev
need sha256sum coreutils
[ $# -eq 0 ] || { need zip zip; need makensis nsis; }
rm -rf "$out"
start=$(date +%s)
# Under a builder's strictest umask: what it makes must not depend on it.
(umask 077 && bash "$source/dist/pack.sh" "$out" "$build" "$@") || { echo "FAIL: dist/pack.sh"; exit 1; }
echo "release: packed in $(($(date +%s) - start)) s"

version=$("$build/zyn" --version | sed -n 's/^zyn //p')
names=("zyn_${version}_amd64.deb")
[ $# -eq 0 ] || names+=("zyn-$version-win64.zip" "zyn-$version-win32.zip" "zyn-$version-win64-setup.exe" "zyn-$version-win32-setup.exe")
in_order() { LC_ALL=C sort | tr '\n' ' '; }
expected=$(printf '%s\n' "${names[@]}" | in_order)
fail=0
got=$(cd "$out" && ls | grep -vx SHA256SUMS | in_order)
[ "$got" = "$expected" ] || { echo "FAIL: the folder holds '$got', not '$expected'"; fail=1; }
listed=$(awk '{ print $2 }' "$out/SHA256SUMS" | in_order)
[ "$listed" = "$expected" ] || { echo "FAIL: SHA256SUMS names '$listed', not '$expected'"; fail=1; }
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || { echo "FAIL: sha256sum -c SHA256SUMS"; fail=1; }
exit $fail
