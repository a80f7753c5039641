#!/usr/bin/env bash
# Packs the release files of one build of zyn into a folder:
#
#   dist/pack.sh OUT LINUX_BUILD [WIN64_EXE WIN32_EXE] [--web PAGE_DIR] [--deb BUILD]...
#
# makes, in OUT,
#   zyn_VERSION_amd64.deb        cpack's Debian package of LINUX_BUILD (see
#                                cmake/package.cmake), named for the build's
#                                architecture, and one of each --deb BUILD
#                                (zyn_VERSION_arm64.deb, _armhf.deb: the ARM
#                                builds)
#   zyn-VERSION-win64.zip        a folder zyn-VERSION-win64 with zyn.exe,
#   zyn-VERSION-win32.zip        README.txt, LICENSE.txt and
#                                THIRD-PARTY-LICENSES.txt (CR LF line ends)
#   zyn-VERSION-win64-setup.exe  the installers (dist/windows/zyn.nsi)
#   zyn-VERSION-win32-setup.exe
#   zyn-VERSION-web.zip          a folder zyn-VERSION-web with the page's files
#                                (dist/web/page_files.txt) from PAGE_DIR, as
#                                ./build-web makes them, HOSTING.txt,
#                                LICENSE.txt and THIRD-PARTY-LICENSES.txt
#   zyn-VERSION.tar.gz           the source of the last commit (git archive),
#                                in a folder zyn-VERSION, with debian/ for
#                                dpkg-buildpackage
#   SHA256SUMS                   of the files above, for sha256sum -c
# The Windows files only when the two exes are given, the web zip only with
# --web, the source only from a git checkout. VERSION is the project's
# (CMakeLists.txt), read from LINUX_BUILD; each exe's build folder must say
# the same. Earlier release files in OUT are replaced. Every file's time
# stamps are the last commit's (or SOURCE_DATE_EPOCH's), so the same
# programs give the same bytes. ./release builds the programs and runs this;
# the tests run it on the test build's programs.
set -euo pipefail
# The files' modes, in the package's archive members and in the folder, are
# the same whatever the builder's umask.
umask 022
source=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: dist/pack.sh OUT LINUX_BUILD [WIN64_EXE WIN32_EXE] [--web PAGE_DIR] [--deb BUILD]..." >&2; exit 2; }
page=""
debs=()
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --web) [ $# -ge 2 ] || usage; page=$(cd "$2" && pwd); shift 2 ;;
    --deb) [ $# -ge 2 ] || usage; debs+=("$(cd "$2" && pwd)"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- "${args[@]}"
[ $# -eq 2 ] || [ $# -eq 4 ] || usage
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
    { echo "pack: ${tool%%:*} is missing: install the package ${tool#*:} (./setup --for release)" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/zyn_*.deb "$out"/zyn-*-win*.zip "$out"/zyn-*-win*-setup.exe "$out"/zyn-*-web.zip "$out"/zyn-*.tar.gz \
  "$out/SHA256SUMS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The files carry the time of the commit they are built from.
# (An unpacked source tarball is no checkout, even inside another one.)
commit=""
[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ] ||
  commit=$(git -C "$source" rev-parse -q --verify HEAD)
if [ -n "$commit" ]; then
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct "$commit")}
else
  epoch=${SOURCE_DATE_EPOCH:-$(stat -c %Y "$source/CMakeLists.txt")}
fi
export SOURCE_DATE_EPOCH=$epoch
took() { echo "pack: $1 in $(($(date +%s) - $2)) s"; }

# CPack's Installed-Size adds up the folders' sizes as the file system of
# its staging folder reports them (4 KB each on ext4, less on tmpfs), so the
# field would depend on where it ran. Each package is remade by dpkg-deb with
# the size dpkg-gencontrol gives (each file's KB, rounded up, and 1 for each
# folder), everything else as CPack made it.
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
  dpkg-deb -R "$work/deb-$arch/$deb" "$work/tree-$arch"
  size=$(cd "$work/tree-$arch" && find . -mindepth 1 -path ./DEBIAN -prune -o -printf '%y %s\n' |
    awk '$1 == "f" { kb += int(($2 + 1023) / 1024); next } { kb += 1 } END { print kb }')
  sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/tree-$arch/DEBIAN/control"
  dpkg-deb --root-owner-group -Zgzip -b "$work/tree-$arch" "$out/$deb" >/dev/null
  took "$deb" $start
  files+=("$deb")
done

# Windows reads text files with CR LF line ends (Notepad before 2018 shows
# the whole file on one line otherwise).
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$@"; }
# A zip of the folder NAME in the work folder, its files in the order given,
# every time stamp the commit's and no other attribute of this machine.
zip_folder() {  # zip_folder NAME FILE...
  local name=$1; shift
  chmod 755 "$work/$name"
  TZ=UTC touch -d "@$epoch" "$work/$name" "$work/$name"/*
  (cd "$work" && TZ=UTC zip -X -9 -q "$out/$name.zip" "${@/#/$name/}")
}
for w in "${windows[@]}"; do
  arch=${w%%:*} exe=${w#*:}
  start=$(date +%s)
  name=zyn-$version-$arch
  mkdir -p "$work/$name"
  cp "$exe" "$work/$name/zyn.exe"
  crlf "$source/dist/windows/README.txt" | sed "s/@VERSION@/$version/g" >"$work/$name/README.txt"
  crlf "$source/LICENSE" >"$work/$name/LICENSE.txt"
  bash "$source/dist/licenses.sh" windows | crlf >"$work/$name/THIRD-PARTY-LICENSES.txt"
  chmod 644 "$work/$name"/*.txt
  chmod 755 "$work/$name/zyn.exe"
  zip_folder "$name" zyn.exe README.txt LICENSE.txt THIRD-PARTY-LICENSES.txt
  if ! makensis -V2 -DVERSION="$version" -DARCH="$arch" -DFILES="$work/$name" -DOUTFILE="$out/$name-setup.exe" \
       "$source/dist/windows/zyn.nsi" >"$work/makensis.log" 2>&1; then
    echo "pack: makensis failed for $arch:" >&2
    tail -n 20 "$work/makensis.log" >&2
    exit 1
  fi
  took "$name.zip and $name-setup.exe" $start
  files+=("$name.zip" "$name-setup.exe")
done

# The web page: its files (one list, dist/web/page_files.txt), how to host
# it, and the licences.
if [ -n "$page" ]; then
  start=$(date +%s)
  name=zyn-$version-web
  mkdir -p "$work/$name"
  mapfile -t served < <(grep -vE '^(#|$)' "$source/dist/web/page_files.txt")
  for f in "${served[@]}"; do
    [ -f "$page/$f" ] || { echo "pack: $page has no $f: run ./build-web" >&2; exit 1; }
    install -m 644 "$page/$f" "$work/$name/$f"
  done
  sed "s/@VERSION@/$version/g" "$source/dist/web/HOSTING.txt" >"$work/$name/HOSTING.txt"
  cp "$source/LICENSE" "$work/$name/LICENSE.txt"
  bash "$source/dist/licenses.sh" web >"$work/$name/THIRD-PARTY-LICENSES.txt"
  chmod 644 "$work/$name"/*
  zip_folder "$name" "${served[@]}" HOSTING.txt LICENSE.txt THIRD-PARTY-LICENSES.txt
  took "$name.zip" $start
  files+=("$name.zip")
fi

# The source: the commit as git archive gives it (its time stamps are the
# commit's), compressed without a name or time of its own.
if [ -n "$commit" ]; then
  start=$(date +%s)
  name=zyn-$version
  [ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ] ||
    echo "pack: note: $name.tar.gz is the last commit, without the changes that are not committed"
  git -C "$source" archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$out/$name.tar.gz"
  took "$name.tar.gz" $start
  files+=("$name.tar.gz")
fi

(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS)
echo "pack: $out:"
(cd "$out" && ls -l "${files[@]}" SHA256SUMS | awk '{ printf "  %10d  %s\n", $5, $9 }')
