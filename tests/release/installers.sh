#!/usr/bin/env bash
# The Windows installers under Wine, both in one prefix: a silent install of
# each (win64 into its default folder, the 64-bit Program Files and registry
# view; win32 into a folder given with /D, a path with a space), side by
# side; the installed files, Start-menu entries and Add/Remove Programs
# entry; the installed exes' --version and shots against Linux's; then a
# silent uninstall of both, after which no file, folder or registry key of
# zyn's is left (once the restart Windows does has removed the uninstaller's
# own temporary copy).
#
#   installers.sh OUT LINUX_ZYN PNG_DIFF WIN64_EXE WIN32_EXE
#
# The prefix is set up as tests/windows/wine.sh sets up its own
# (start_wine and make_wine_prefix of tests/support/scripts.sh: a private
# HOME, the Liberation faces for Arial and Courier New, unmanaged X windows),
# and Wine's menu builder is off: it would copy the Start-menu entries into
# HOME as desktop files and note them in the registry.
set -u
out=$(realpath "$1")
zyn=$(realpath "$2")
png_diff=$(realpath "$3")
exes=("$(realpath "$4")" "$(realpath "$5")")
source "$(dirname "$0")/../support/scripts.sh"
need wine wine
need strings binutils
need unzip unzip

version=$("$zyn" --version | sed -n 's/^zyn //p')
start_wine "winemenubuilder.exe=d"
part() { echo "release: $1 in $(($(date +%s) - $2)) s"; }

start=$(date +%s)
all=$start
make_wine_prefix
part "prefix" $start

drive_c=$WINEPREFIX/drive_c
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zyn'
# What the prefix holds before zyn comes: after the uninstall it must hold
# the same.
snapshot() { (cd "$drive_c" && find . -mindepth 1 | LC_ALL=C sort) }
snapshot >"$tmp/before"
chosen="$tmp/Chosen folder"
mkdir -p "$chosen"

# The two installs: arch, installer, where it installs, its registry view,
# its Start-menu folder.
setups=(
  "win64|${exes[0]}|$drive_c/Program Files/zyn|64|zyn"
  "win32|${exes[1]}|$chosen/zyn|32|zyn (32-bit)"
)
start=$(date +%s)
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  setup=$out/zyn-$version-$arch-setup.exe
  [ -f "$setup" ] || { fail "no $setup"; continue; }
  # The version Explorer shows in the installer's properties.
  for field in ProductVersion FileVersion; do
    v=$(strings -el "$setup" | grep -A1 -x "$field" | sed -n 2p)
    [ "$v" = "$version" ] || fail "$arch: the installer's $field is '$v', not $version"
  done
  # Wine's own complaints (it cannot read the volume label of Z:, the root
  # of this machine) go to a log that a failure shows.
  if [ "$arch" = win64 ]; then
    wine "$setup" /S 2>"$tmp/install.log"
  else
    # /D= is the rest of the command line, unquoted even with a space, as a
    # user types it: so it is handed over as separate words here.
    # shellcheck disable=SC2046
    wine "$setup" /S $(echo "/D=$(winepath -w "$dir")") 2>"$tmp/install.log"
  fi
  rc=$?
  [ $rc -eq 0 ] || { fail "$arch: the silent install gave status $rc"; cat "$tmp/install.log"; }
  got=$(cd "$dir" 2>/dev/null && ls | tr '\n' ' ')
  [ "$got" = "LICENSE.txt README.txt uninstall.exe zyn.exe " ] || fail "$arch: $dir holds '$got'"
  cmp -s "$dir/zyn.exe" "$exe" || fail "$arch: the installed zyn.exe is not the built $exe"
  cmp -s "$dir/README.txt" <(unzip -p "$out/zyn-$version-$arch.zip" "zyn-$version-$arch/README.txt") ||
    fail "$arch: the installed README.txt is not the zip's"

  # Add/Remove Programs: in this installer's registry view only.
  other=$((96 - view))
  wine reg query "$key" /reg:$view >"$tmp/reg" 2>/dev/null || fail "$arch: no uninstall entry in the $view-bit registry view"
  tr -d '\r' <"$tmp/reg" >"$tmp/reg.txt"
  win_dir=$(winepath -w "$dir")
  for value in "DisplayVersion REG_SZ $version" "UninstallString REG_SZ \"$win_dir\\uninstall.exe\"" \
               "QuietUninstallString REG_SZ \"$win_dir\\uninstall.exe\" /S" "InstallLocation REG_SZ $win_dir"; do
    awk '{ $1 = $1; print }' "$tmp/reg.txt" | grep -qxF "$value" || fail "$arch: the uninstall entry lacks '$value': $(cat "$tmp/reg.txt")"
  done
  if [ "$arch" = win64 ]; then
    wine reg query "$key" /reg:$other >/dev/null 2>&1 && fail "$arch: the uninstall entry is in the $other-bit view too"
  fi

  # The Start menu: the show, in a window, the benchmark, and the README.
  lnks=$(cd "$menu/$folder" 2>/dev/null && ls | tr '\n' ' ')
  [ "$lnks" = "README.lnk zyn (window).lnk zyn benchmark.lnk zyn.lnk " ] || fail "$arch: the Start menu's $folder holds '$lnks'"
  # A shortcut's strings are UTF-16, each after its length, which strings
  # shows as a leading character when it is a printable one.
  target() { TARGET="$1" awk 'BEGIN { p = ENVIRON["TARGET"] }
    { n = length($0) - length(p); if (n >= 0 && n <= 1 && substr($0, n + 1) == p) found = 1 }
    END { exit !found }' "$tmp/lnk"; }
  for entry in "zyn.lnk|" "zyn (window).lnk|--window" "zyn benchmark.lnk|-bmark"; do
    lnk=$menu/$folder/${entry%%|*} args=${entry#*|}
    strings -el "$lnk" 2>/dev/null >"$tmp/lnk"
    target "$win_dir\\zyn.exe" || fail "$arch: ${entry%%|*} does not start $win_dir\\zyn.exe: $(cat "$tmp/lnk")"
    if [ -n "$args" ]; then
      grep -qx "[[:space:]]*$args" "$tmp/lnk" || fail "$arch: ${entry%%|*} does not pass $args"
    else
      grep -qE '^[[:space:]]*-' "$tmp/lnk" && fail "$arch: zyn.lnk passes arguments: $(cat "$tmp/lnk")"
    fi
  done
done
part "installs" $start

# The installed exes: their version, and the frame at 8 s (the title, whose
# glyphs GDI draws otherwise than FreeType: held to wine.sh's bound) and at
# 48 s (no text on screen: Linux's bytes, from both exes).
start=$(date +%s)
mkdir -p "$tmp/shots"
"$zyn" --shot 8000 "$tmp/shots/linux_8000.png" 2>/dev/null
"$zyn" --shot 48000 "$tmp/shots/linux_48000.png" 2>/dev/null
pids=()
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  said=$(wine "$dir/zyn.exe" --version | tr -d '\r')
  [ "$said" = "zyn $version" ] || fail "$arch: the installed zyn.exe says '$said'"
  for t in 8000 48000; do
    (cd "$tmp/shots" && exec wine "$dir/zyn.exe" --shot $t "${arch}_$t.png") & pids+=($!)
  done
done
wait "${pids[@]}"
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  for t in 8000 48000; do
    d=$("$png_diff" "$tmp/shots/linux_$t.png" "$tmp/shots/${arch}_$t.png") || { fail "$arch: no shot at $t"; continue; }
    echo "release: $arch shot $t: $d"
    if [ $t = 48000 ]; then
      [ "$(echo "$d" | awk '{ print $2 }')" -eq 0 ] || fail "$arch: the shot at $t differs from Linux's"
    else
      awk -v m="$(echo "$d" | awk '{ print $6 }')" 'BEGIN { exit !(m <= 4.0) }' || fail "$arch: the shot at $t strays from Linux's: $d"
    fi
  done
done
part "runs" $start

# The silent uninstalls. Each uninstaller runs a copy of itself from the
# temporary folder (so that it can delete itself) and returns at once:
# wineserver -w waits for the copy. That copy and its folder go at the next
# start of Windows (wineboot -r here).
start=$(date +%s)
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  [ -f "$dir/uninstall.exe" ] || { fail "$arch: no uninstall.exe"; continue; }
  wine "$dir/uninstall.exe" /S 2>"$tmp/uninstall.log"
  rc=$?
  wineserver -w
  [ $rc -eq 0 ] || { fail "$arch: the silent uninstall gave status $rc"; cat "$tmp/uninstall.log"; }
  [ -e "$dir" ] && fail "$arch: $dir is still there: $(ls -A "$dir" | tr '\n' ' ')"
  [ -e "$menu/$folder" ] && fail "$arch: the Start menu's $folder is still there"
  wine reg query "$key" /reg:$view >/dev/null 2>&1 && fail "$arch: the uninstall entry is still there"
done
for v in 32 64; do
  wine reg query "$key" /reg:$v >/dev/null 2>&1 && fail "an uninstall entry is left in the $v-bit view"
done
# The restart removes each uninstaller's copy; Wine leaves the empty folder
# it was in (Temp\~nsuN.tmp), which is no file of zyn's.
wineboot -r >/dev/null 2>&1
wineserver -w
snapshot | grep -vE '^\./users/[^/]+/Temp/~nsu[0-9]+\.tmp$' >"$tmp/after"
diff "$tmp/before" "$tmp/after" >"$tmp/diff" || { fail "the prefix differs from before the installs:"; cat "$tmp/diff"; }
[ -d "$chosen" ] && [ -z "$(ls -A "$chosen")" ] ||
  fail "the folder $chosen, there and empty before the install, is not so now"
# Nothing in the registry names zyn (the files are written when Wine ends).
wineserver -k
wineserver -w
grep -il 'zyn' "$WINEPREFIX"/*.reg >/dev/null && fail "the registry still names zyn: $(grep -ih zyn "$WINEPREFIX"/*.reg | head -n 5)"
part "uninstalls" $start
echo "release: installers tested in $(($(date +%s) - all)) s"
finish
