#!/usr/bin/env bash
# The Windows installers under Wine, both in one prefix: a silent install of
# each (win64 into its default folder, the 64-bit Program Files and registry
# view; win32 into a folder given with /D, a path with a space), side by
# side; the installed files, Start-menu entries and Add/Remove Programs
# entry; the installed exes' --version and shots against Linux's; the Start
# menu's benchmark shortcut opened as a user opens it; the icon of the
# installers and the uninstaller; an upgrade to a later version (the same
# files, with a README and an exe of their own, packed as VERSION + 1 in its
# last number) while the earlier zyn runs, which is refused and changes
# nothing, then into a second folder, which replaces the earlier install,
# then again without a folder, which goes where the install is; then a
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
need makensis nsis
need wrestool icoutils
need xdotool xdotool
need jq jq
windows_dist=$(realpath "$(dirname "$0")/../../dist/windows")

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

# The uninstall entry of the install in one registry view: ARCH VIEW
# VERSION FOLDER. Its values, and a size (KiB) that is the installed files'.
entry_holds() {
  local arch=$1 view=$2 v=$3 dir=$4 win_dir value size files
  win_dir=$(winepath -w "$dir")
  wine reg query "$key" /reg:$view >"$tmp/reg" 2>/dev/null || fail "$arch: no uninstall entry in the $view-bit registry view"
  tr -d '\r' <"$tmp/reg" | awk '{ $1 = $1; print }' >"$tmp/reg.txt"
  for value in "DisplayVersion REG_SZ $v" "UninstallString REG_SZ \"$win_dir\\uninstall.exe\"" \
               "QuietUninstallString REG_SZ \"$win_dir\\uninstall.exe\" /S" "InstallLocation REG_SZ $win_dir" \
               "DisplayIcon REG_SZ \"$win_dir\\zyn.exe\"" "HelpLink REG_SZ $win_dir\\README.txt" \
               "URLInfoAbout REG_SZ $win_dir\\README.txt"; do
    grep -qxF "$value" "$tmp/reg.txt" || fail "$arch: the uninstall entry lacks '$value': $(cat "$tmp/reg.txt")"
  done
  size=$(($(awk '$1 == "EstimatedSize" { print $3 }' "$tmp/reg.txt")))
  files=$(cd "$dir" 2>/dev/null && find . -type f ! -name uninstall.exe -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k + 0 }')
  [ "${size:-0}" -ge $((files - 4)) ] && [ "${size:-0}" -le $((files + 4)) ] ||
    fail "$arch: the uninstall entry's EstimatedSize is '$size' KiB, the installed files $files KiB"
}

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
  [ "$got" = "LICENSE.txt README.txt THIRD-PARTY-LICENSES.txt uninstall.exe zyn.exe " ] || fail "$arch: $dir holds '$got'"
  cmp -s "$dir/zyn.exe" "$exe" || fail "$arch: the installed zyn.exe is not the built $exe"
  cmp -s "$dir/README.txt" <(unzip -p "$out/zyn-$version-$arch.zip" "zyn-$version-$arch/README.txt") ||
    fail "$arch: the installed README.txt is not the zip's"

  # Add/Remove Programs: in this installer's registry view only.
  other=$((96 - view))
  win_dir=$(winepath -w "$dir")
  entry_holds "$arch" "$view" "$version" "$dir"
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

# The Start menu's "zyn benchmark" itself, opened as a user opens it (Wine's
# start resolves the link as the shell does, and adds what follows on its
# line after the link's own arguments, so that the run is short and
# reports): the exe's path holds a space and comes quoted, and the show
# benchmarks.
start=$(date +%s)
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  wine start "$(winepath -w "$menu/$folder/zyn benchmark.lnk")" --headless --start 165000 \
    --report "$(winepath -w "$tmp/shortcut_$arch.json")" 2>/dev/null || fail "$arch: wine start of zyn benchmark.lnk failed"
done
wineserver -w
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  said=$(jq -c '{benchmark, mode, ended}' "$tmp/shortcut_$arch.json" 2>&1)
  [ "$said" = '{"benchmark":true,"mode":"headless","ended":"end"}' ] ||
    fail "$arch: the Start menu's zyn benchmark.lnk did not benchmark: $said"
done
part "shortcuts" $start

# The icon, zyn's and only zyn's, of the installers and of the uninstaller
# they write: one image, the PNG inside dist/windows/zyn.ico.
icon_is_zyns() {
  local icons groups
  icons=$(wrestool -l --type=icon "$1" 2>/dev/null | grep -c .)
  groups=$(wrestool -l --type=group_icon "$1" 2>/dev/null | grep -c .)
  [ "$icons" -eq 1 ] && [ "$groups" -eq 1 ] &&
    wrestool -x --raw --type=icon "$1" 2>/dev/null | cmp -s - <(tail -c +23 "$windows_dist/zyn.ico")
}
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  icon_is_zyns "$out/zyn-$version-$arch-setup.exe" || fail "$arch: the installer's icon is not zyn.ico's"
  icon_is_zyns "$dir/uninstall.exe" || fail "$arch: the uninstaller's icon is not zyn.ico's"
done

# The later version: the release's files, with a README that names it and
# an exe of its own (one byte past the end of the exe's image, which the
# loader does not read), packed by zyn.nsi as the release packs it.
next=$(echo "$version" | awk -F. -v OFS=. '{ $NF = $NF + 1; print }')
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  files=$tmp/next/$arch/zyn-$version-$arch
  mkdir -p "$tmp/next/$arch"
  unzip -q "$out/zyn-$version-$arch.zip" -d "$tmp/next/$arch"
  sed -i "s/$version/$next/g" "$files/README.txt"
  printf '\n' >>"$files/zyn.exe"
  makensis -V2 -DVERSION="$next" -DARCH="$arch" -DFILES="$files" -DOUTFILE="$tmp/next/zyn-$next-$arch-setup.exe" \
    "$windows_dist/zyn.nsi" >"$tmp/makensis.log" 2>&1 || { fail "$arch: makensis of $next failed"; cat "$tmp/makensis.log"; }
done

# The upgrades, one build at a time; the other build's install is left as
# it is. Each moves its install into a second folder, where the uninstalls
# below find it.
start=$(date +%s)
moved=()
for s in "${setups[@]}"; do
  IFS='|' read -r arch exe dir view folder <<<"$s"
  setup=$tmp/next/zyn-$next-$arch-setup.exe
  second="$tmp/Second place/$folder"
  files=$tmp/next/$arch/zyn-$version-$arch
  as_installed() { # the install is still VERSION's, untouched
    cmp -s "$dir/zyn.exe" "$exe" && [ ! -e "$second" ] && head -n 1 "$dir/README.txt" | grep -q " $version " &&
      entry_holds "$arch" "$view" "$version" "$dir"
  }
  # While the earlier zyn runs (off-screen, on the real clock: the show
  # lasts its 165.6 s, where a window's show would race through on the
  # unpaced sound device): the upgrade in its folder, the upgrade into
  # another folder and the uninstaller (run in place, so that its status is
  # its own) refuse with status 2 and leave it as it was. Its (hidden)
  # window says that it runs.
  (cd "$tmp" && exec wine "$dir/zyn.exe" --headless) 2>"$tmp/running.log" &
  pid=$!
  [ -n "$(await_window $pid '^zyn$')" ] || fail "$arch: the earlier zyn made no window"
  runs() { kill -0 $pid 2>/dev/null || { fail "$arch: the earlier zyn ended before $1: $(tr -d '\r' <"$tmp/running.log")"; return 1; }; }
  runs "the upgrade"
  wine "$setup" /S 2>"$tmp/install.log"
  rc=$?
  [ $rc -eq 2 ] || fail "$arch: the upgrade while zyn runs gave status $rc, not 2"
  as_installed || fail "$arch: the refused upgrade changed the install"
  runs "the upgrade into a second folder"
  # shellcheck disable=SC2046
  wine "$setup" /S $(echo "/D=$(winepath -w "$second")") 2>"$tmp/install.log"
  rc=$?
  [ $rc -eq 2 ] || fail "$arch: the upgrade into a second folder while zyn runs gave status $rc, not 2"
  as_installed || fail "$arch: the refused upgrade into a second folder changed the install"
  runs "the uninstall"
  # shellcheck disable=SC2046
  wine "$dir/uninstall.exe" /S $(echo "_?=$(winepath -w "$dir")") 2>"$tmp/uninstall.log"
  rc=$?
  [ $rc -eq 2 ] || fail "$arch: the uninstall while zyn runs gave status $rc, not 2"
  as_installed || fail "$arch: the refused uninstall changed the install"
  kill $pid 2>/dev/null
  wait $pid

  # Into a second folder: the earlier install is uninstalled first, and the
  # one entry, the Start menu and the files are the second folder's.
  # shellcheck disable=SC2046
  wine "$setup" /S $(echo "/D=$(winepath -w "$second")") 2>"$tmp/install.log"
  rc=$?
  [ $rc -eq 0 ] || { fail "$arch: the upgrade into a second folder gave status $rc"; cat "$tmp/install.log"; }
  [ -e "$dir" ] && fail "$arch: the earlier install's $dir is still there: $(ls -A "$dir" | tr '\n' ' ')"
  cmp -s "$second/zyn.exe" "$files/zyn.exe" || fail "$arch: the second folder's zyn.exe is not $next's"
  entry_holds "$arch" "$view" "$next" "$second"
  strings -el "$menu/$folder/zyn benchmark.lnk" 2>/dev/null | grep -qF "$(winepath -w "$second")\zyn.exe" ||
    fail "$arch: zyn benchmark.lnk does not start the second folder's zyn.exe"
  icon_is_zyns "$second/uninstall.exe" || fail "$arch: the upgrade's uninstaller's icon is not zyn.ico's"
  # Again without a folder: into the second folder, where the install is.
  wine "$setup" /S 2>"$tmp/install.log"
  rc=$?
  [ $rc -eq 0 ] || { fail "$arch: the upgrade without a folder gave status $rc"; cat "$tmp/install.log"; }
  for d in "$dir" "$drive_c/Program Files/zyn" "$drive_c/Program Files (x86)/zyn"; do
    [ -e "$d" ] && fail "$arch: the upgrade without a folder went to $d, not to the install in $second"
  done
  entry_holds "$arch" "$view" "$next" "$second"
  moved+=("$arch|$files/zyn.exe|$second|$view|$folder")
done
setups=("${moved[@]}")
part "upgrades" $start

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
