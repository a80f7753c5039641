#!/usr/bin/env bash
# The web zip: one folder with exactly the page's files
# (dist/web/page_files.txt), each the one ./build-web made, and the texts a
# host needs: how to host it (the two headers that enable threads), zyn's
# licence and those of what the program carries. Skips when there is no web
# zip (no page was built).
#
#   web.sh SOURCE OUT VERSION PAGE_DIR   (PAGE_DIR: what ./build-web made)
set -u
source=$1 out=$2 version=$3 page=$4
source "$source/tests/support/scripts.sh"
need unzip unzip
name=zyn-$version-web
zip=$out/$name.zip
[ -f "$zip" ] || { echo "SKIP: no $zip (no web page was built)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t served < <(grep -vE '^(#|$)' "$source/dist/web/page_files.txt")
unzip -tq "$zip" >/dev/null || fail "$name.zip: unzip -t finds it damaged"
expected=$(printf "$name/%s " "${served[@]}" HOSTING.txt LICENSE.txt THIRD-PARTY-LICENSES.txt)
listing=$(unzip -Z1 "$zip" | tr '\n' ' ')
check "$name.zip lists '$listing', not '$expected'" [ "$listing" = "$expected" ]
unzip -q "$zip" -d "$work" || abort "$name.zip does not unpack"
for f in "${served[@]}"; do
  cmp -s "$work/$name/$f" "$page/$f" || fail "$name.zip: $f is not the page's"
done
cmp -s "$work/$name/LICENSE.txt" "$source/LICENSE" || fail "$name.zip: LICENSE.txt is not LICENSE"
for topic in 'Cross-Origin-Opener-Policy: same-origin' 'Cross-Origin-Embedder-Policy: require-corp' \
             'application/wasm' 'file://' "zyn $version"; do
  grep -qF -e "$topic" "$work/$name/HOSTING.txt" || fail "$name.zip: HOSTING.txt never mentions $topic"
done
for component in 'FreeType' 'The FreeType Project LICENSE' 'Sean Barrett' 'Liberation' 'SIL Open Font License' 'emscripten'; do
  grep -qF -e "$component" "$work/$name/THIRD-PARTY-LICENSES.txt" || fail "$name.zip: THIRD-PARTY-LICENSES.txt never names $component"
done
echo "release: $name.zip $(stat -c %s "$zip") bytes"
finish
