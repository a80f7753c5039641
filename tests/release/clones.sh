#!/usr/bin/env bash
# Two clones of one commit, in folders of other names and depths, each
# running ./release (one under umask 077, at another time, in another time
# zone) give the same bytes for every release file. Not part of ./test: it
# builds every program twice (about 10 minutes on 14 cores, both at once).
#
#   tests/release/clones.sh [REV] [WORK]   (default HEAD, a new folder in /var/tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tests/support/scripts.sh"
rev=$(git -C "$here" rev-parse --verify "${1:-HEAD}^{commit}")
work=${2:-$(mktemp -d /var/tmp/zyn-clones.XXXXXX)}
mkdir -p "$work"
git_dir=$(git -C "$here" rev-parse --path-format=absolute --git-common-dir)
a=$work/a/zyn b=$work/second/clone/of-zyn
rm -rf "$work/a" "$work/second"
for d in "$a" "$b"; do
  git clone -q --no-local "$git_dir" "$d"
  git -C "$d" checkout -q --detach "$rev"
done
cores=$(nproc)
half=$((cores / 2))
echo "clones: ./release of ${rev:0:7} in $a and $b, on $half cores each ($cores here)"
start=$(date +%s)
(cd "$a" && taskset -c 0-$((half - 1)) ./release >"$work/a.log" 2>&1) & first=$!
(cd "$b" && umask 077 && sleep 61 && TZ=America/Anchorage taskset -c "$half-$((2 * half - 1))" ./release "$b/../out" \
  >"$work/b.log" 2>&1) & second=$!
wait $first || { fail "./release failed in $a (its end:)"; tail -n 20 "$work/a.log"; }
wait $second || { fail "./release failed in $b (its end:)"; tail -n 20 "$work/b.log"; }
[ "$script_failures" -eq 0 ] || finish
echo "clones: both releases in $(($(date +%s) - start)) s"
one=$a/build-release two=$b/../out
cmp -s "$one/SHA256SUMS" "$two/SHA256SUMS" || { fail "the SHA256SUMS differ:"; diff "$one/SHA256SUMS" "$two/SHA256SUMS" || true; }
while read -r _ f; do
  if cmp -s "$one/$f" "$two/$f"; then
    echo "clones: same bytes: $f ($(stat -c %s "$one/$f") bytes)"
  else
    fail "$f differs: $(cmp "$one/$f" "$two/$f" 2>&1 | head -n 1)"
  fi
done <"$one/SHA256SUMS"
[ "$script_failures" -eq 0 ] && echo "clones: every file is the same"
finish
