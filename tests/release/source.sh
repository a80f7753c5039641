#!/usr/bin/env bash
# The source tarball: one folder zyn-VERSION with every file of the commit
# and nothing else, and debian/ in it: a source package that lintian finds
# nothing wrong with, from which dpkg-buildpackage builds a Debian package
# that lintian finds nothing wrong with either, whose program is hardened and
# draws what the build's own draws. Skips when the source is
# no git checkout (then there is no tarball).
#
#   source.sh SOURCE OUT ZYN
set -u
source=$1 out=$2 zyn=$(realpath "$3")
source "$source/tests/support/scripts.sh"
need dpkg-buildpackage dpkg-dev
need dh debhelper
need lintian lintian
need hardening-check devscripts
version=$("$zyn" --version | sed -n 's/^zyn //p')
tarball=$out/zyn-$version.tar.gz
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ]; then
  echo "SKIP: $source is no git checkout, so there is no source tarball"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -f "$tarball" ] || abort "no $tarball"

# Every file of the commit, under zyn-VERSION/.
tar tzf "$tarball" | grep -v '/$' | LC_ALL=C sort >"$work/listed"
git -C "$source" ls-tree -r --name-only HEAD | sed "s|^|zyn-$version/|" | LC_ALL=C sort >"$work/committed"
diff "$work/committed" "$work/listed" >"$work/diff" || { fail "the tarball's files are not the commit's:"; head -n 20 "$work/diff"; }
tar xzf "$tarball" -C "$work" || abort "the tarball does not unpack"
for f in debian/control debian/rules debian/changelog debian/copyright debian/source/format; do
  [ -f "$work/zyn-$version/$f" ] || fail "the tarball has no $f"
done

# The Debian source package of it, which lintian finds nothing wrong with.
mkdir -p "$work/source"
tar xzf "$tarball" -C "$work/source"
(cd "$work/source" && dpkg-source -b "zyn-$version") >"$work/source.log" 2>&1 ||
  { cat "$work/source.log"; fail "dpkg-source -b"; }
lintian --display-info --pedantic "$work/source/zyn_$version.dsc" >"$work/lintian-source" 2>&1
grep -v '^running with root privileges' "$work/lintian-source" | sed 's/^/lintian (source): /'
check "lintian reports errors or warnings on the source package" ! grep -qE '^[EW]: ' "$work/lintian-source"

# The Debian package of it, as a packager builds it.
start=$(date +%s)
(cd "$work/zyn-$version" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log"; abort "dpkg-buildpackage"; }
echo "release: dpkg-buildpackage in $(($(date +%s) - start)) s"
deb=$work/zyn_${version}_amd64.deb
[ -f "$deb" ] || abort "dpkg-buildpackage made no $(basename "$deb")"
lintian --display-info --pedantic "$work/zyn_${version}_amd64.changes" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian" | sed 's/^/lintian: /'
check "lintian reports errors or warnings" ! grep -qE '^[EW]: ' "$work/lintian"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
hardening-check --nocfprotection "$work/root/usr/bin/zyn" >"$work/hardening" || { fail "the program lacks a hardening flag:"; cat "$work/hardening"; }
# The same files and fields as the release's package, and a shot equal to
# the build's.
list() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $2, $6 }'; }
cmp -s <(list "$deb") <(list "$out/zyn_${version}_amd64.deb") ||
  { fail "the package holds other files than the release's:"; diff <(list "$out/zyn_${version}_amd64.deb") <(list "$deb"); }
for f in Package Version Architecture Section Priority Maintainer Recommends Description; do
  [ "$(dpkg-deb -f "$deb" "$f")" = "$(dpkg-deb -f "$out/zyn_${version}_amd64.deb" "$f")" ] ||
    fail "the packages' $f fields differ: '$(dpkg-deb -f "$deb" "$f" | head -n 2)' and '$(dpkg-deb -f "$out/zyn_${version}_amd64.deb" "$f" | head -n 2)'"
done
cd "$work"
env -i PATH=/usr/bin:/bin HOME="$work" SDL_AUDIODRIVER=dummy "$work/root/usr/bin/zyn" --shot 48000 "$work/packaged.png" ||
  fail "the packaged zyn's --shot failed"
SDL_AUDIODRIVER=dummy "$zyn" --shot 48000 "$work/built.png" 2>/dev/null
cmp -s "$work/packaged.png" "$work/built.png" || fail "the packaged zyn's shot at 48000 differs from the build's"
finish
