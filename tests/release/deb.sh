#!/usr/bin/env bash
# The Debian package: lintian finds nothing wrong, it holds exactly the
# program, the desktop entry, the icon, the manual page, the AppStream
# metainfo and the Debian documents, every folder 0755, its fields name the
# version and what the program needs, and its program, unpacked anywhere,
# runs and draws what the build's own draws.
#
#   deb.sh OUT ZYN      (OUT as tests/release/pack.sh made it, ZYN the build's)
#   deb.sh OUT ZYN ARCH EMULATOR [SHOT_ZYN]   another architecture's package
#                       (arm64, armhf) and ZYN that build's, both run through
#                       qemu's EMULATOR (qemu-arm draws with softpipe:
#                       llvmpipe draws wrongly under it); with SHOT_ZYN, the
#                       packaged program's shot is held to that native
#                       program's on softpipe instead of ZYN's, which gives
#                       the same pixels (tests/arm/digest.sh checks it) in a
#                       tenth of the time
set -u
out=$1 zyn=$2 arch=${3:-amd64} emulator=${4:-} shot_zyn=${5:-}
source "$(dirname "$0")/../support/scripts.sh"
need lintian lintian
need dpkg-deb dpkg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
emulate=()
[ -z "$emulator" ] || { need "$emulator" qemu-user; emulate=("$emulator"); }
[ "$emulator" != qemu-arm ] || export GALLIUM_DRIVER=softpipe
version=$("${emulate[@]}" "$zyn" --version | sed -n 's/^zyn //p')
deb=$out/zyn_${version}_$arch.deb
[ -f "$deb" ] || abort "no $deb"

# lintian: no error and no warning (its notes are shown, and allowed).
start=$(date +%s)
lintian --display-info --pedantic "$deb" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian" | sed 's/^/lintian: /'
grep -qE '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
echo "release: lintian in $(($(date +%s) - start)) s"

# The files, with their owners and modes, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' >"$work/files"
cat >"$work/expected" <<LIST
-rwxr-xr-x root/root ./usr/bin/zyn
-rw-r--r-- root/root ./usr/share/applications/zyn.desktop
-rw-r--r-- root/root ./usr/share/doc/zyn/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zyn/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/zyn.png
-rw-r--r-- root/root ./usr/share/man/man6/zyn.6.gz
-rw-r--r-- root/root ./usr/share/metainfo/invalid.zyn.zyn.metainfo.xml
LIST
# The 32-bit ARM package says why it carries a FreeType of its own.
[ "$arch" != armhf ] || echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/zyn" >>"$work/expected"
LC_ALL=C sort -k 3 -o "$work/expected" "$work/expected"
LC_ALL=C sort -k 3 -o "$work/files" "$work/files"
diff "$work/expected" "$work/files" >"$work/diff" || { fail "dpkg-deb -c lists other files:"; cat "$work/diff"; }
# Every folder is root's and 0755 (another user reads what is in it).
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") { print $1, $2, $6 }' >"$work/dirs"
if [ -s "$work/dirs" ]; then fail "folders with other modes or owners:"; cat "$work/dirs"; fi

# The fields: the version, the libraries (each as a dependency), the font,
# and ffmpeg as a recommendation only.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zyn ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
depends=", $(field Depends),"
# The 32-bit ARM program links a FreeType of its own (fontconfig brings the
# system's).
freetype=libfreetype6
[ "$arch" != armhf ] || freetype=""
for p in libsdl2-2.0-0 libgl1 libopengl0 libglu1-mesa libegl1 libgl1-mesa-dri $freetype libfontconfig1 \
         fonts-liberation2 libpng16-16 libpulse0 libc6 libstdc++6; do
  [[ "$depends" == *", $p "* || "$depends" == *", $p,"* ]] || fail "Depends lacks $p: $depends"
done
[[ "$depends" != *ffmpeg* ]] || fail "ffmpeg is a dependency, not a recommendation"
[ "$(field Recommends)" = ffmpeg ] || fail "Recommends is '$(field Recommends)', not ffmpeg"
echo "release: Depends: $(field Depends)"

# Unpacked anywhere, the program runs from there: its version, and a shot
# equal to the build's own. The manual page and the changelog carry the
# version.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
cd "$work"
run() { env -i PATH=/usr/bin:/bin HOME="$work" SDL_AUDIODRIVER=dummy ${GALLIUM_DRIVER:+GALLIUM_DRIVER=$GALLIUM_DRIVER} "${emulate[@]}" "$@"; }
[ "$(run "$work/root/usr/bin/zyn" --version)" = "zyn $version" ] || fail "the packaged zyn says '$(run "$work/root/usr/bin/zyn" --version)'"
start=$(date +%s)
run "$work/root/usr/bin/zyn" --shot 8000 "$work/packaged.png" || fail "the packaged zyn's --shot failed"
if [ -n "$shot_zyn" ]; then
  "$shot_zyn" --shot 8000 "$work/built.png" 2>/dev/null
else
  "${emulate[@]}" "$zyn" --shot 8000 "$work/built.png" 2>/dev/null
fi
cmp -s "$work/packaged.png" "$work/built.png" || fail "the packaged zyn's shot at 8000 differs from the build's"
echo "release: shots in $(($(date +%s) - start)) s"
th=$(gzip -dc "$work/root/usr/share/man/man6/zyn.6.gz" | head -n 1)
[ "$th" = ".TH ZYN 6 \"\" \"zyn $version\" \"Games Manual\"" ] || fail "the manual page's title line is '$th'"
top=$(gzip -dc "$work/root/usr/share/doc/zyn/changelog.gz" | head -n 1)
[[ "$top" == "zyn ($version) "* ]] || fail "the changelog begins '$top'"
grep -q '^License: Expat' "$work/root/usr/share/doc/zyn/copyright" || fail "the copyright file names no licence"
finish
