#!/usr/bin/env bash
# What a new user meets: in a fresh Debian 12 root (debootstrap minbase, with
# only git and ca-certificates added) clone zyn, run ./play --start 150000
# (no display there, so it records show.mp4), then ./test, then ./play --web's
# build (./setup --for web, ./build-web) in a second fresh root, and print
# what each installed (packages, megabytes), which nodejs ran, and how long it
# took. Optionally install a release .deb into another fresh root, run it,
# purge it and look for leftovers.
# Needs root and takes minutes; the first run also makes the pristine root.
#
#   bench/fresh_root.sh [--commit REV] [--no-test] [--no-web] [--compare]
#                       [--deb FILE] [--source FILE] [--release] [--deb-only]
#                       [--work DIR] [--cpus LIST] [--mirror URL]
#
#   --commit REV  what to clone (default: main of the repository this script
#                 is in, else its HEAD); only committed work is seen
#   --no-test     stop after ./play
#   --no-web      leave out the web build's root
#   --compare     also build the same commit on this machine and say whether
#                 its `zyn --start 150000 --record` is byte-equal to show.mp4
#   --deb FILE    also install FILE with apt into a fresh root without its
#                 Recommends (and measure), then into another with them, run
#                 `zyn --version` and `zyn --shot 8000 x.png`, purge it and
#                 check that none of its files is left
#   --source FILE also build the Debian package of the source tarball FILE
#                 (zyn-VERSION.tar.gz) in a fresh root, as a packager does
#                 (apt-get build-dep, dpkg-buildpackage -b), run lintian and
#                 hardening-check on it, and print the digest of a build
#                 with the same flags
#   --release     also run ./release of the commit in a fresh root (it runs
#                 ./setup --for release), and print what it installed, how
#                 long it took and the SHA256SUMS it made
#   --deb-only    only the steps of --deb, --source and --release
#   --work DIR    where the roots, the logs and the report go
#                 (default /var/tmp/zyn-fresh; about 7 GB)
#   --cpus LIST   the processors the roots' commands may use (taskset -c)
#   --mirror URL  Debian's mirror (default http://deb.debian.org/debian)
#
# The pristine root is kept in DIR/pristine, so a second run copies it in
# seconds instead of bootstrapping again; delete it to start from scratch.
# A root stays in DIR after the run for a look (the next run replaces it).
set -euo pipefail

usage() { sed -n '11,39p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

here=$(cd "$(dirname "$0")/.." && pwd)
commit=""
run_test=1
run_web=1
compare=0
deb=""
deb_only=0
source_tar=""
run_release=0
work=/var/tmp/zyn-fresh
cpus=""
mirror=http://deb.debian.org/debian
while [ $# -gt 0 ]; do
  case "$1" in
    --commit) [ $# -ge 2 ] || usage; commit=$2; shift 2 ;;
    --no-test) run_test=0; shift ;;
    --no-web) run_web=0; shift ;;
    --compare) compare=1; shift ;;
    --deb) [ $# -ge 2 ] || usage; deb=$(realpath "$2"); shift 2 ;;
    --source) [ $# -ge 2 ] || usage; source_tar=$(realpath "$2"); shift 2 ;;
    --release) run_release=1; shift ;;
    --deb-only) deb_only=1; shift ;;
    --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
    --cpus) [ $# -ge 2 ] || usage; cpus=$2; shift 2 ;;
    --mirror) [ $# -ge 2 ] || usage; mirror=$2; shift 2 ;;
    -h|--help) usage ;;
    *) echo "fresh_root: unknown option '$1'" >&2; usage ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  echo "fresh_root: debootstrap is missing; as root, run: apt-get install debootstrap" >&2
  exit 1
fi
if [ $deb_only -eq 1 ] && [ -z "$deb" ] && [ -z "$source_tar" ] && [ $run_release -eq 0 ]; then
  echo "fresh_root: --deb-only needs --deb FILE, --source FILE or --release" >&2
  exit 2
fi
if [ -n "$source_tar" ] && [ ! -f "$source_tar" ]; then
  echo "fresh_root: no file $source_tar" >&2
  exit 2
fi
if [ -n "$deb" ] && [ ! -f "$deb" ]; then
  echo "fresh_root: no file $deb" >&2
  exit 2
fi

# The repository's own objects (a worktree shares them with its main one).
git_dir=$(git -C "$here" rev-parse --path-format=absolute --git-common-dir)
if [ -z "$commit" ]; then
  commit=main
  git -C "$here" rev-parse -q --verify main^{commit} >/dev/null || commit=HEAD
fi
sha=$(git -C "$here" rev-parse --verify "$commit^{commit}")
short=${sha:0:7}

mkdir -p "$work/logs"
work=$(cd "$work" && pwd)
pristine=$work/pristine
report=$work/report-$short.txt
[ $deb_only -eq 0 ] || report=$work/report-deb.txt
: >"$report"
say() { echo "fresh_root: $*"; echo "$*" >>"$report"; }

# --- mounts and clean-up -------------------------------------------------------
# Every mount goes on this list as it is made and comes off in reverse order
# at exit, whatever ended the run; so do the processes a root left running
# (a sound server, an X server), found by their root folder.
mounts=()
roots=()
mount_in() {  # mount_in TARGET mount-arguments...
  local target=$1; shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounts+=("$target")
}
end_root_processes() {
  local root=$1 p pids=()
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] && return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  sleep 1
  kill -KILL "${pids[@]}" 2>/dev/null || true
}
clean_up() {
  local i
  for r in "${roots[@]}"; do end_root_processes "$r"; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
      echo "fresh_root: could not unmount ${mounts[i]}" >&2
  done
  mounts=()
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What a chroot needs: /proc, /sys, /dev and its ptys, its own /dev/shm and
# /tmp, and the host's name server. Nothing is shared with the host's /tmp,
# so the roots' X servers and sound servers keep their sockets to themselves
# (but for Linux's abstract sockets, which follow the network).
mount_root() {
  local root=$1
  roots+=("$root")
  mount_in "$root/proc" -t proc proc
  mount_in "$root/sys" --bind /sys
  mount_in "$root/dev" --bind /dev
  mount_in "$root/dev/pts" --bind /dev/pts
  mount_in "$root/dev/shm" -t tmpfs -o mode=1777,size=4g shm
  mount_in "$root/tmp" -t tmpfs -o mode=1777,size=10g tmp
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}
unmount_root() {
  local root=$1 keep=() m i
  end_root_processes "$root"
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=${mounts[i]}
    case "$m" in "$root"/*) umount "$m" || umount -l "$m" ;; *) keep=("$m" "${keep[@]}") ;; esac
  done
  mounts=("${keep[@]}")
}

# Runs a command in the root as its root user with a login's plain
# environment: no display, no sound server, nothing of this shell's.
cpu_prefix=()
[ -z "$cpus" ] || cpu_prefix=(taskset -c "$cpus")
in_root() {  # in_root ROOT COMMAND
  "${cpu_prefix[@]}" chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$2"
}
# Lines with the seconds since the step began, into a log and the terminal.
stamped() {  # stamped LOG
  local t0=$SECONDS line
  while IFS= read -r line; do
    printf '[%4d s] %s\n' $((SECONDS - t0)) "$line"
  done | tee "$1"
}
# A long step runs in the background and is waited for, so that a signal to
# this script ends it at once (the trap then ends the root's processes)
# rather than after the step. Sets rc to the step's exit status.
step() {  # step ROOT COMMAND LOG
  rm -f "$work/step.rc"
  { local status=0; in_root "$1" "$2" 2>&1 || status=$?; echo $status >"$work/step.rc"; } | stamped "$3" &
  wait $! || true
  rc=$(cat "$work/step.rc" 2>/dev/null || echo 1)
}
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

# --- the pristine root -------------------------------------------------------
# debootstrap's minbase, the sources a Debian 12 install has (the release, its
# updates and its security updates), then git and ca-certificates alone
# (without the packages they only recommend) and apt's cache emptied.
make_pristine() {
  [ -f "$pristine/.zyn-pristine" ] && return 0
  local t0 new=$work/pristine.new
  t0=$(now)
  echo "fresh_root: making the pristine root in $pristine (once; a few minutes)"
  remove_root "$new"
  if ! debootstrap --variant=minbase bookworm "$new" "$mirror" >"$work/logs/debootstrap.log" 2>&1; then
    echo "fresh_root: debootstrap failed; the end of $work/logs/debootstrap.log:" >&2
    tail -n 10 "$work/logs/debootstrap.log" >&2
    exit 1
  fi
  local security=${mirror%/debian}/debian-security
  [ "$security" != "$mirror/debian-security" ] || security=http://deb.debian.org/debian-security
  cat >"$new/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  mount_root "$new"
  in_root "$new" 'export DEBIAN_FRONTEND=noninteractive
    apt-get -q update && apt-get -q install -y --no-install-recommends git ca-certificates && apt-get clean' \
    >"$work/logs/pristine.log" 2>&1 || {
      echo "fresh_root: installing git in the pristine root failed; see $work/logs/pristine.log" >&2
      exit 1; }
  unmount_root "$new"
  touch "$new/.zyn-pristine"
  remove_root "$pristine"
  mv "$new" "$pristine"
  echo "fresh_root: pristine root made in $(seconds "$t0" "$(now)") s"
}

# A folder that may hold an old root goes only when nothing is mounted in it
# (removing a root with /dev bound into it would remove the host's /dev).
remove_root() {
  if grep -q " $1/" /proc/mounts; then
    echo "fresh_root: $1 still has mounts (another run?); unmount them first" >&2
    exit 1
  fi
  rm -rf "$1"
}
# A fresh copy of the pristine root in $root (not mounted yet).
new_root() {  # new_root NAME
  root=$work/$1
  remove_root "$root"
  cp -a "$pristine" "$root"
  rm -f "$root/.zyn-pristine"
  # A chroot has no init: packages must not try to start their services.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  # The machine's own certificate authorities (a network that re-signs TLS,
  # as a company proxy does): the root trusts what this machine trusts, or
  # npm's downloads fail there although they work here. Debian's nodejs
  # reads the system's list, so nothing more is needed.
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null 2>&1 ||
      echo "fresh_root: update-ca-certificates failed in $root" >&2
  fi
}

# Sizes and packages of a root.
root_mb() { du -sxm "$1" | cut -f1; }
dir_mb() { if [ -e "$1" ]; then du -sxm "$1" | cut -f1; else echo 0; fi; }
packages_of() { in_root "$1" "dpkg-query -W -f '\${db:Status-Abbrev} \${binary:Package} \${Installed-Size}\n'" | awk '$1 == "ii" { print $2, $3 }' | sort; }
# What apt added between two package lists: "COUNT MB" (dpkg's Installed-Size)
added() {  # added BEFORE AFTER
  join -v 2 "$1" "$2" | awk '{ n++; kb += $2 } END { printf "%d %.0f\n", n, kb / 1024 }'
}
biggest() {  # biggest BEFORE AFTER: the eight largest added packages
  join -v 2 "$1" "$2" | sort -k2,2nr | head -8 | awk '{ printf "%s%s %.0f", (NR > 1 ? ", " : ""), $1, $2 / 1024 } END { print "" }'
}
# Where a root's growth went: "INSTALLED DEBS LISTS BUILD" in MB, between
# two readings "TOTAL DEBS LISTS BUILD".
reading() {  # reading ROOT
  echo "$(root_mb "$1") $(dir_mb "$1/var/cache/apt/archives") $(dir_mb "$1/var/lib/apt/lists") $(dir_mb "$1/srv/zyn/build")"
}
growth() {  # growth "READING-BEFORE" "READING-AFTER" -> a sentence
  local t0 d0 l0 b0 t1 d1 l1 b1
  read -r t0 d0 l0 b0 <<<"$1"
  read -r t1 d1 l1 b1 <<<"$2"
  echo "the root grew by $((t1 - t0)) MB (du): $((t1 - t0 - (d1 - d0) - (l1 - l0) - (b1 - b0))) MB installed, $((d1 - d0)) MB downloaded .debs kept in /var/cache/apt/archives, $((l1 - l0)) MB package lists, $((b1 - b0)) MB build folder"
}

# The commit, cloned into /srv/zyn of a mounted root (read-only access to
# this repository's objects, only while cloning).
clone_into() {  # clone_into ROOT
  mount_in "$1/mnt/zyn.git" --bind -o ro "$git_dir"
  mount -o remount,bind,ro "$1/mnt/zyn.git"
  in_root "$1" "git clone -q --no-local /mnt/zyn.git /srv/zyn && git -C /srv/zyn checkout -q --detach $sha" ||
    { echo "fresh_root: cloning into the root failed" >&2; exit 1; }
  umount "$1/mnt/zyn.git"
  unset 'mounts[${#mounts[@]}-1]'
  rmdir "$1/mnt/zyn.git"
}

make_pristine
roots=()

# --- steps 1 and 2: ./play, then ./test ----------------------------------------
if [ $deb_only -eq 0 ]; then
  say "commit $sha ($(git -C "$here" log -1 --format=%s "$sha" | cut -c1-70))"
  say "cores for the root's commands: $("${cpu_prefix[@]}" nproc) ${cpus:+(taskset -c $cpus)}"
  new_root show
  mount_root "$root"
  clone_into "$root"

  # Without root and without sudo, setup says what to run and stops.
  set +e
  msg=$(in_root "$root" 'cd /srv/zyn && runuser -u nobody -- ./setup' 2>&1); rc=$?
  set -e
  if [ $rc -eq 1 ] && grep -q 'apt-get install' <<<"$msg"; then
    say "setup as a user without sudo: exit 1 with the apt-get line to run (as it should)"
  else
    say "setup as a user without sudo: UNEXPECTED (exit $rc): $(head -c 300 <<<"$msg")"
  fi

  packages_of "$root" >"$work/logs/packages-0.txt"
  r0=$(reading "$root")
  say "fresh root: $(wc -l <"$work/logs/packages-0.txt") packages, ${r0%% *} MB (du, with the clone of $(dir_mb "$root/srv/zyn") MB)"

  echo "fresh_root: step 1: ./play --start 150000 in the root"
  t0=$(now)
  step "$root" 'cd /srv/zyn && ./play --start 150000' "$work/logs/play.log"
  t1=$(now)
  packages_of "$root" >"$work/logs/packages-1.txt"
  r1=$(reading "$root")
  read -r n1 inst1 < <(added "$work/logs/packages-0.txt" "$work/logs/packages-1.txt")
  mp4=$root/srv/zyn/show.mp4
  say "step 1: ./play --start 150000: exit $rc in $(seconds "$t0" "$t1") s ($(grep -o 'setup: done in [0-9]* s' "$work/logs/play.log" | sed 's/setup: done in/apt/'))"
  grep -q 'play: no display here' "$work/logs/play.log" &&
    say "  it said: $(grep -o 'play: no display here.*' "$work/logs/play.log")" ||
    say "  it did NOT say that there is no display"
  say "  apt installed $n1 packages, $inst1 MB by dpkg's Installed-Size"
  say "  $(growth "$r0" "$r1")"
  say "  the largest (MB): $(biggest "$work/logs/packages-0.txt" "$work/logs/packages-1.txt")"
  grep -E '^\[ *[0-9]+ s\] (play|setup): ' "$work/logs/play.log" | sed 's/^\[ *\([0-9]*\) s\] /  at \1 s: /' |
    grep -vE 'fetched|set up' | while IFS= read -r line; do say "$line"; done
  if [ -s "$mp4" ]; then
    say "  show.mp4: $(stat -c %s "$mp4") bytes"
  else
    say "  show.mp4: MISSING"
  fi

  if [ $compare -eq 1 ] && [ -s "$mp4" ]; then
    echo "fresh_root: building $short on this machine for the comparison"
    src=$work/host-src
    rm -rf "$src"
    git clone -q --no-local "$git_dir" "$src" && git -C "$src" checkout -q --detach "$sha"
    "${cpu_prefix[@]}" cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >"$work/logs/host-build.log" 2>&1
    "${cpu_prefix[@]}" cmake --build "$src/build" -j"$("${cpu_prefix[@]}" nproc)" --target zyn >>"$work/logs/host-build.log" 2>&1
    (cd "$src" && "${cpu_prefix[@]}" build/zyn --start 150000 --record "$work/host-show.mp4" >>"$work/logs/host-build.log" 2>&1)
    if cmp -s "$mp4" "$work/host-show.mp4"; then
      say "  show.mp4 is byte-equal to this machine's build/zyn --start 150000 --record of the same commit"
    else
      say "  show.mp4 DIFFERS from this machine's recording ($(stat -c %s "$work/host-show.mp4") bytes): $(cmp "$mp4" "$work/host-show.mp4" 2>&1 | head -1)"
    fi
  fi

  if [ $run_test -eq 1 ] && [ $rc -eq 0 ]; then
    echo "fresh_root: step 2: ./test in the same root (10-20 minutes)"
    t0=$(now)
    step "$root" 'cd /srv/zyn && ./test' "$work/logs/test.log"
    t1=$(now)
    packages_of "$root" >"$work/logs/packages-2.txt"
    r2=$(reading "$root")
    read -r n2 inst2 < <(added "$work/logs/packages-1.txt" "$work/logs/packages-2.txt")
    say "step 2: ./test: exit $rc in $(seconds "$t0" "$t1") s ($(grep -o 'setup: done in [0-9]* s' "$work/logs/test.log" | sed 's/setup: done in/apt/'))"
    say "  apt installed $n2 more packages, $inst2 MB by dpkg's Installed-Size"
    say "  then $(growth "$r1" "$r2")"
    say "  the largest (MB): $(biggest "$work/logs/packages-1.txt" "$work/logs/packages-2.txt")"
    say "  whole root now: ${r2%% *} MB, $(wc -l <"$work/logs/packages-2.txt") packages"
    build_s=$(sed -n 's/^\[ *\([0-9]*\) s\] test: running on.*/\1/p' "$work/logs/test.log" | head -1)
    ctest_s=$(sed -n 's/^\[[^]]*\] Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$work/logs/test.log" | head -1)
    say "  setup and build until the tests start: ${build_s:-?} s; ctest: ${ctest_s:-?} s"
    summary=$(grep -E '^\[ *[0-9]+ s\] [0-9]+% tests passed' "$work/logs/test.log" | tail -1 | sed 's/^\[[^]]*\] //')
    skipped=$(sed 's/^\[[^]]*\] //' "$work/logs/test.log" | awk '/^The following tests did not run:/ { on = 1; next }
      on && /\(Skipped\)/ { print; next } on { on = 0 }')
    nskip=$(grep -c . <<<"$skipped" || true)
    say "  ctest: ${summary:-no summary line (the build or setup failed?)}; $nskip skipped"
    # Each skip's reason: the lines of its output that are not the test
    # framework's own.
    last=$root/srv/zyn/build/Testing/Temporary/LastTest.log
    while read -r _ _ name _; do
      [ -n "$name" ] || continue
      why=$(awk -v t="$name" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == t { on = 1; next }
        on && /^<end of output>/ { exit }
        on && /^Output:/ { out = 1; next }
        on && out && !/^(\[|Running main|Note: |-+$|$)/ { printf "%s ", $0 }' "$last" 2>/dev/null | cut -c1-240)
      say "    skipped $name: ${why:-(no reason printed)}"
    done <<<"$skipped"
    # Scripts that pass over a part of themselves say so in their output.
    { grep -iE '\bskip' "$last" 2>/dev/null || true; } | grep -vE '^\[|SKIPPED|Skipped$' | sort | uniq -c |
      while read -r line; do say "    a script said: $line"; done || true
    sed 's/^\[[^]]*\] //' "$work/logs/test.log" | awk '/^The following tests FAILED:/ { on = 1; next } on && NF && !/^Errors while running CTest/ { print } on && !NF { on = 0 }' |
      while read -r line; do say "    FAILED: $line"; done
    say "  nodejs in the root: $(in_root "$root" 'node --version 2>&1; dpkg-query -W -f "(package \${Version})" nodejs 2>&1' | tr '\n' ' ')"
  fi
  unmount_root "$root"

  # ./play --web on a fresh machine runs ./setup --for web, then ./build-web,
  # then serves the page: the first two are what a root can show.
  if [ $run_web -eq 1 ]; then
    echo "fresh_root: step 2b: ./play --web's build (./setup --for web, ./build-web) in a second fresh root"
    new_root web
    mount_root "$root"
    clone_into "$root"
    packages_of "$root" >"$work/logs/web-packages-0.txt"
    r0=$(reading "$root")
    t0=$(now)
    step "$root" 'cd /srv/zyn && ./setup --for web && ./build-web' "$work/logs/web.log"
    t1=$(now)
    packages_of "$root" >"$work/logs/web-packages-1.txt"
    r1=$(reading "$root")
    read -r n inst < <(added "$work/logs/web-packages-0.txt" "$work/logs/web-packages-1.txt")
    say "step 2b: ./setup --for web && ./build-web: exit $rc in $(seconds "$t0" "$t1") s ($(grep -o 'setup: done in [0-9]* s' "$work/logs/web.log" | sed 's/setup: done in/apt/'))"
    say "  apt installed $n packages, $inst MB by dpkg's Installed-Size; $(growth "$r0" "$r1" | sed 's/build folder$/build folder (build\/, not build-browser\/)/')"
    say "  build-browser/: $(dir_mb "$root/srv/zyn/build-browser") MB; zyn.wasm $(stat -c %s "$root/srv/zyn/build-browser/zyn.wasm" 2>/dev/null || echo MISSING) bytes"
    say "  nodejs in the root: $(in_root "$root" 'node --version 2>&1; dpkg-query -W -f "(package \${Version})" nodejs 2>&1' | tr '\n' ' ')"
    [ $rc -eq 0 ] || tail -n 8 "$work/logs/web.log" | while IFS= read -r line; do say "  $line"; done
    unmount_root "$root"
  fi
fi

# --- step 3: the .deb ----------------------------------------------------------
if [ -n "$deb" ]; then
  name=$(basename "$deb")
  say "deb: $deb"
  # apt-get install ./$name into a fresh root called NAME, with the
  # options given; the root stays mounted for a look at what it installed.
  install_deb() {  # install_deb NAME WHAT [apt-get install options]
    local label=$1 what=$2; shift 2
    new_root "$label"
    mount_root "$root"
    cp "$deb" "$root/root/"
    packages_of "$root" >"$work/logs/$label-packages-0.txt"
    r0=$(reading "$root")
    t0=$(now)
    step "$root" "export DEBIAN_FRONTEND=noninteractive; cd /root && apt-get -q update && apt-get -q install -y $* ./$name" \
      "$work/logs/$label-install.log" >/dev/null
    t1=$(now)
    packages_of "$root" >"$work/logs/$label-packages-1.txt"
    r1=$(reading "$root")
    read -r n inst < <(added "$work/logs/$label-packages-0.txt" "$work/logs/$label-packages-1.txt")
    say "$what: exit $rc in $(seconds "$t0" "$t1") s; $n packages, $inst MB by dpkg's Installed-Size"
    say "  $(growth "$r0" "$r1")"
    [ $rc -eq 0 ] || { tail -n 8 "$work/logs/$label-install.log" >&2; exit 1; }
  }
  # Without Recommends first, in a root of its own: what a user who says
  # --no-install-recommends gets (no ffmpeg).
  echo "fresh_root: step 3a: apt-get install --no-install-recommends ./$name in a fresh root"
  install_deb deb-bare "step 3a: apt-get install --no-install-recommends ./$name" --no-install-recommends
  unmount_root "$root"

  echo "fresh_root: step 3: apt-get install ./$name (with Recommends) in a second fresh root"
  install_deb deb "step 3: apt-get install ./$name"
  set +e
  version=$(in_root "$root" 'zyn --version' 2>&1); rc=$?
  say "  zyn --version: exit $rc: $version"
  shot=$(in_root "$root" 'cd /root && zyn --shot 8000 x.png' 2>&1); rc=$?
  set -e
  if [ $rc -eq 0 ] && [ -s "$root/root/x.png" ]; then
    cp "$root/root/x.png" "$work/deb-shot-8000.png"
    say "  zyn --shot 8000 x.png: exit 0, $(stat -c %s "$root/root/x.png") bytes (copied to $work/deb-shot-8000.png)"
    if [ $compare -eq 1 ] && [ -x "$work/host-src/build/zyn" ]; then
      (cd "$work" && "${cpu_prefix[@]}" host-src/build/zyn --shot 8000 "$work/host-shot-8000.png" >/dev/null 2>&1) || true
      if cmp -s "$work/deb-shot-8000.png" "$work/host-shot-8000.png"; then
        say "  the shot is byte-equal to this machine's build/zyn --shot 8000 of $short"
      else
        say "  the shot DIFFERS from this machine's build/zyn --shot 8000 of $short"
      fi
    fi
  else
    say "  zyn --shot 8000 x.png: FAILED (exit $rc): $shot"
  fi
  in_root "$root" 'dpkg-query -L zyn' >"$work/logs/deb-files.txt"
  set +e
  in_root "$root" 'export DEBIAN_FRONTEND=noninteractive; apt-get -q purge -y zyn' >"$work/logs/deb-purge.log" 2>&1; rc=$?
  set -e
  # What is left of the package's files: a file or link that is still there,
  # or a folder that no other package owns and that is still there.
  left=()
  while IFS= read -r f; do
    [ -n "$f" ] && [ "$f" != /. ] || continue
    if [ -d "$root$f" ] && [ ! -L "$root$f" ]; then
      in_root "$root" "dpkg-query -S '$f' >/dev/null 2>&1" || left+=("$f/")
    elif [ -e "$root$f" ] || [ -L "$root$f" ]; then
      left+=("$f")
    fi
  done <"$work/logs/deb-files.txt"
  status=$(in_root "$root" "dpkg-query -W -f '\${db:Status-Abbrev}' zyn 2>/dev/null" || true)
  if [ $rc -eq 0 ] && [ ${#left[@]} -eq 0 ] && [ -z "${status// /}" -o "${status:0:2}" = "un" ]; then
    say "  apt-get purge zyn: exit 0; none of its $(grep -c . "$work/logs/deb-files.txt") listed paths is left, dpkg knows no zyn"
  else
    say "  apt-get purge zyn: exit $rc, dpkg status '$status'; left: ${left[*]:-nothing}"
  fi
  unmount_root "$root"
fi

# --- step 4: the source package -------------------------------------------------
if [ -n "$source_tar" ]; then
  name=$(basename "$source_tar")
  folder=${name%.tar.gz}
  echo "fresh_root: step 4: dpkg-buildpackage of $name in a fresh root"
  say "source: $source_tar"
  new_root source
  mount_root "$root"
  cp "$source_tar" "$root/root/"
  packages_of "$root" >"$work/logs/source-packages-0.txt"
  t0=$(now)
  step "$root" "export DEBIAN_FRONTEND=noninteractive; cd /root && tar xzf $name && apt-get -q update &&
    apt-get -q install -y --no-install-recommends build-essential dpkg-dev &&
    apt-get -q build-dep -y --no-install-recommends ./$folder &&
    cd $folder && dpkg-buildpackage -us -uc -b" "$work/logs/source-build.log" >/dev/null
  t1=$(now)
  packages_of "$root" >"$work/logs/source-packages-1.txt"
  read -r n inst < <(added "$work/logs/source-packages-0.txt" "$work/logs/source-packages-1.txt")
  say "step 4: build-dep and dpkg-buildpackage -us -uc -b: exit $rc in $(seconds "$t0" "$t1") s; $n packages, $inst MB installed for it"
  [ $rc -eq 0 ] || { tail -n 12 "$work/logs/source-build.log" >&2; exit 1; }
  built=$(cd "$root/root" && ls zyn_*_amd64.deb)
  say "  built $built, $(stat -c %s "$root/root/$built") bytes"
  cp "$root/root/$built" "$work/source-$built"
  # lintian and hardening-check of what was built, and the digest of the
  # same source built with the same flags (the digest is a test tool, so it
  # needs the test packages).
  set +e
  step "$root" "export DEBIAN_FRONTEND=noninteractive; apt-get -q install -y --no-install-recommends lintian devscripts \
      nettle-dev libgtest-dev libxmp-dev fonts-liberation2 libgl1-mesa-dri >/dev/null &&
    cd /root && lintian --pedantic --display-info $built; echo lintian exit \$?;
    mkdir -p unpacked && dpkg-deb -x $built unpacked && hardening-check --nocfprotection unpacked/usr/bin/zyn; echo hardening exit \$?" \
    "$work/logs/source-check.log" >/dev/null
  sed 's/^\[[^]]*\] //' "$work/logs/source-check.log" | grep -E '^(E|W|I|N): |exit [0-9]+$|: (yes|no|unknown)' |
    while IFS= read -r line; do say "  $line"; done
  step "$root" "cd /root/$folder && export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_APPEND=-fstack-clash-protection \
      DEB_CXXFLAGS_MAINT_APPEND=-fstack-clash-protection &&
    CFLAGS=\"\$(dpkg-buildflags --get CFLAGS) \$(dpkg-buildflags --get CPPFLAGS)\" \
    CXXFLAGS=\"\$(dpkg-buildflags --get CXXFLAGS) \$(dpkg-buildflags --get CPPFLAGS)\" \
    LDFLAGS=\"\$(dpkg-buildflags --get LDFLAGS)\" cmake -S . -B digest-build -DCMAKE_BUILD_TYPE=None >/dev/null &&
    cmake --build digest-build -j\$(nproc) --target digest >/dev/null &&
    SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 digest-build/digest >/root/digest.txt" "$work/logs/source-digest.log" >/dev/null
  set -e
  if [ $rc -eq 0 ]; then
    say "  digest of the source with the package's flags: $(wc -l <"$root/root/digest.txt") lines, sha256 $(sha256sum "$root/root/digest.txt" | cut -c1-16)"
  else
    say "  digest build FAILED (exit $rc; $work/logs/source-digest.log)"
  fi
  unmount_root "$root"
fi

# --- step 5: ./release ---------------------------------------------------------
if [ $run_release -eq 1 ]; then
  echo "fresh_root: step 5: ./release of $short in a fresh root"
  new_root release
  mount_root "$root"
  clone_into "$root"
  packages_of "$root" >"$work/logs/release-packages-0.txt"
  r0=$(reading "$root")
  t0=$(now)
  step "$root" 'cd /srv/zyn && ./release' "$work/logs/release.log"
  t1=$(now)
  packages_of "$root" >"$work/logs/release-packages-1.txt"
  r1=$(reading "$root")
  read -r n inst < <(added "$work/logs/release-packages-0.txt" "$work/logs/release-packages-1.txt")
  say "step 5: ./release of $short: exit $rc in $(seconds "$t0" "$t1") s ($(grep -o 'setup: done in [0-9]* s' "$work/logs/release.log" | sed 's/setup: done in/apt/'))"
  say "  apt installed $n packages, $inst MB by dpkg's Installed-Size"
  say "  $(growth "$r0" "$r1" | sed 's/build folder$/build folder (build\/; the release builds in build-release\/)/')"
  say "  build-release/: $(dir_mb "$root/srv/zyn/build-release") MB"
  if [ -f "$root/srv/zyn/build-release/SHA256SUMS" ]; then
    cp "$root/srv/zyn/build-release/SHA256SUMS" "$work/release-SHA256SUMS"
    while IFS= read -r line; do say "  $line"; done <"$work/release-SHA256SUMS"
  else
    tail -n 8 "$work/logs/release.log" | while IFS= read -r line; do say "  $line"; done
  fi
  unmount_root "$root"
fi

echo
echo "fresh_root: report ($report):"
cat "$report"
