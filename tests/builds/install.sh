#!/usr/bin/env bash
# cmake --install into a temporary prefix gives a show that runs from there
# alone: bin/zyn (its assets are compiled in), a valid desktop entry, the icon
# and a manual page that names every option of --help. The committed icon is
# still what tools/make_icon makes from the title picture.
#
#   install.sh SOURCE BUILD CMAKE MAKE_ICON
set -u
source=$1 build=$2 cmake=$3 make_icon=$4
source "$source/tests/support/scripts.sh"
need desktop-file-validate desktop-file-utils
need file file
need man man-db
need col bsdextrautils
need groff groff-base
need ffmpeg ffmpeg
need appstreamcli appstream
need dpkg-parsechangelog dpkg-dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"

if ! "$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  abort "cmake --install"
fi
zyn="$prefix/bin/zyn"
desktop="$prefix/share/applications/zyn.desktop"
icon="$prefix/share/icons/hicolor/256x256/apps/zyn.png"
manual="$prefix/share/man/man6/zyn.6"
check "bin/zyn is installed and executable" [ -x "$zyn" ]
[ -f "$desktop" ] && desktop-file-validate "$desktop" || fail "the desktop entry is installed and valid"
grep -qx "Exec=zyn" "$desktop" && grep -qx "Icon=zyn" "$desktop" || fail "the desktop entry starts zyn with its icon"
file "$icon" | grep -q "PNG image data, 256 x 256" || fail "the icon is a 256 x 256 PNG"
[ -f "$manual" ] && [ -z "$(groff -man -ww -z "$manual" 2>&1)" ] || fail "the manual page has no formatting warnings"
installed=$(cd "$prefix" && find . -type f | sort | tr "\n" " ")
check "nothing else is installed ($installed)" [ "$installed" = \
  "./bin/zyn ./share/applications/zyn.desktop ./share/icons/hicolor/256x256/apps/zyn.png ./share/man/man6/zyn.6 ./share/metainfo/invalid.zyn.zyn.metainfo.xml " ]
# What software centres read: a valid metainfo for the desktop entry, whose
# newest release is this version, as is debian/changelog's.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if ! appstreamcli validate-tree --no-net --pedantic "$prefix" > "$work/appstream.txt" 2>&1; then
  fail "appstreamcli validate-tree"
  cat "$work/appstream.txt"
fi
metainfo="$prefix/share/metainfo/invalid.zyn.zyn.metainfo.xml"
check "the metainfo launches zyn.desktop" grep -qF '<launchable type="desktop-id">zyn.desktop</launchable>' "$metainfo"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
check "the metainfo's newest release is $version, not '$newest'" [ "$newest" = "$version" ]
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
check "debian/changelog's newest entry is $version, not '$changelog'" [ "$changelog" = "$version" ]

# The installed program runs from anywhere, with no source or build tree in
# its environment: the version, and a shot equal to the build's own.
cd "$work"
run() { env -i PATH=/usr/bin:/bin HOME="$work" SDL_AUDIODRIVER=dummy "$@"; }
check "the installed zyn prints its version" [ "$(run "$zyn" --version)" = "$("$build/zyn" --version)" ]
run "$zyn" --shot 8000 "$work/installed.png" 2> "$work/shot.err"
"$build/zyn" --shot 8000 "$work/built.png" 2>/dev/null
[ -s "$work/installed.png" ] && cmp -s "$work/installed.png" "$work/built.png" ||
  fail "the installed zyn takes a shot, the build's own"
[ -s "$work/shot.err" ] && cat "$work/shot.err"

# Every option --help lists is in the manual.
man -l "$manual" 2>"$work/man.err" | col -b > "$work/manual.txt"
check "man renders the manual page ($(head -c 200 "$work/man.err"))" [ -s "$work/manual.txt" ]
for option in $("$zyn" --help | grep -oE '^  (-bmark|--[a-z-]+)'); do
  check "the manual describes $option" grep -qe "$option" "$work/manual.txt"
done

# The icon is still the title picture as make_icon makes it (within what
# another software renderer may round differently).
SDL_AUDIODRIVER=dummy "$make_icon" "$work/icon.png" > /dev/null
psnr=$(ffmpeg -hide_banner -nostdin -i "$work/icon.png" -i "$source/dist/zyn.png" -lavfi psnr -f null - 2>&1 |
       grep -oE 'average:[0-9.inf]+' | cut -d: -f2)
[ "$psnr" = inf ] || awk -v p="$psnr" 'BEGIN { exit !(p >= 40) }' ||
  fail "dist/zyn.png is what build/make_icon makes now (PSNR ${psnr:-none} dB; run it to remake)"
# The Windows exe's icon is the same picture (dist/windows/make_ico.sh wraps
# the PNG into the icon file).
tail -c +23 "$source/dist/windows/zyn.ico" | cmp -s - "$source/dist/zyn.png" ||
  fail "dist/windows/zyn.ico holds dist/zyn.png (run dist/windows/make_ico.sh to remake it)"
finish
