# Shell helpers for the test scripts (tests/e2e, tests/builds, tests/windows,
# tests/release, tests/web): source it, then call
#
# How a script reports (one way in every script):
#   fail MSG               prints "FAIL: MSG" and marks the script failed; the
#                          script runs on
#   check NAME CMD...      runs CMD with its arguments as they are (no eval:
#                          a pipe or a && goes into a function of the
#                          script's); fail NAME when it fails
#   check NAME ! CMD...    the same, failing when CMD succeeds
#   holds "CMD ARGS && ..."  a check written in one column of a table of
#                          cases: each command of the && list runs with its
#                          words split at the spaces (no quotes, no $(...),
#                          no eval; a leading ! negates it); a check that
#                          needs more is a function of the script's
#   abort MSG              prints "FAIL: MSG" and ends the script at once,
#                          status 1 (for what the rest cannot run without)
#   wait_all PID...        waits for each background job; one that failed
#                          counts as a failure (a fail in a background job
#                          prints its line, but its count stays there)
#   finish [NAME]          ends the script: status 0 when nothing failed,
#                          else 1; with NAME, a last line saying which
# All of them are safe under set -e: a failing check or CMD prints its line and
# the script goes on to its next check.
#
# What a script needs:
#   need TOOL PACKAGE      aborts with a line naming the package when TOOL is
#                          not on the PATH
#   own_xvfb               starts an X server that is this script's own, waits
#                          until it answers and exports DISPLAY; xvfb_pid is
#                          its process
#   own_pipewire LOG       starts a PipeWire of the script's own, with its
#                          session manager and its pulse server, at 44100 Hz,
#                          in $XDG_RUNTIME_DIR and $XDG_CONFIG_HOME (which
#                          the script has made its own); pipewire_pids are
#                          its processes, LOG their lines, and PULSE_SERVER
#                          points at it
#   window_of PID NAME     the id of PID's top-level window called NAME, or
#                          nothing yet
#   await_window PID NAME  the same, waited for up to two minutes (a loaded
#                          machine is slow) or until PID ends; nothing then
#   start_wine [OVERRIDES] a temporary folder $tmp, an X server of the
#                          script's own, and Wine's environment for a prefix
#                          in $tmp; all of it ends when the script exits
#   make_wine_prefix       makes the Wine prefix $WINEPREFIX for running zyn

# How many checks failed so far (finish reads it).
script_failures=0

fail() {
  echo "FAIL: $*"
  script_failures=$((script_failures + 1))
  return 0
}

# In an if, so set -e neither ends the script at CMD's failure nor at the
# check's: the status goes to fail.
check() {
  local name=$1
  shift
  if [ "${1:-}" = "!" ]; then
    shift
    if "$@"; then
      fail "$name"
    fi
    return 0
  fi
  if "$@"; then
    return 0
  fi
  fail "$name"
}

holds() {
  local rest=$1 part
  local -a words
  while [ -n "$rest" ]; do
    part=${rest%% && *}
    if [ "$part" = "$rest" ]; then rest=""; else rest=${rest#* && }; fi
    read -ra words <<<"$part"
    [ ${#words[@]} -gt 0 ] || return 1
    if [ "${words[0]}" = "!" ]; then
      if "${words[@]:1}"; then return 1; fi
    elif ! "${words[@]}"; then
      return 1
    fi
  done
  return 0
}

abort() {
  echo "FAIL: $*"
  exit 1
}

wait_all() {
  local pid
  for pid in "$@"; do
    wait "$pid" || script_failures=$((script_failures + 1))
  done
  return 0
}

finish() {
  if [ "$script_failures" -eq 0 ]; then
    [ -n "${1:-}" ] && echo "$1: all passed"
    exit 0
  fi
  [ -n "${1:-}" ] && echo "$1: $script_failures failed"
  exit 1
}

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  abort "$1 is missing: install the package $2 (./setup --for test installs it)"
}

# Xvfb picks the display itself (-displayfd): the first number whose lock
# file, socket and abstract socket no other server holds, including a server
# in another mount namespace that shares the abstract one. It writes the
# number once it accepts clients, so the server that answers on DISPLAY is
# the one started here, never another run's.
own_xvfb() {
  need Xvfb xvfb
  local numbers n=""
  numbers=$(mktemp)
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$numbers" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    n=$(grep -E '^[0-9]+$' "$numbers" 2>/dev/null | head -1)
    [ -n "$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numbers"
  [ -n "$n" ] || abort "Xvfb did not start"
  export DISPLAY=:$n
  # Xvfb names its number before it takes clients; on a loaded machine (load
  # 30 and more) the first client has then found nobody answering. The server
  # is ready when a client's request gets its answer.
  need xdpyinfo x11-utils
  local waited=0
  until xdpyinfo >/dev/null 2>&1; do
    kill -0 "$xvfb_pid" 2>/dev/null || abort "Xvfb on $DISPLAY ended before it answered"
    [ $waited -lt 1200 ] || abort "Xvfb on $DISPLAY did not answer in two minutes"
    sleep 0.1
    waited=$((waited + 1))
  done
}

# No systemd: a session bus of its own (the session manager wants one), then
# the three servers; up in a tenth of a second.
own_pipewire() {
  need pipewire pipewire
  need wireplumber wireplumber
  need pipewire-pulse pipewire-pulse
  need dbus-daemon dbus-daemon
  local log=$1
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
  printf 'context.properties = {\n  default.clock.rate = 44100\n  default.clock.allowed-rates = [ 44100 ]\n}\n' \
    >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/rate.conf"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  pipewire_pids=()
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >>"$log" 2>&1 &
  pipewire_pids+=($!)
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.02; done
  pipewire >>"$log" 2>&1 &
  pipewire_pids+=($!)
  for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.02; done
  wireplumber >>"$log" 2>&1 &
  pipewire_pids+=($!)
  pipewire-pulse >>"$log" 2>&1 &
  pipewire_pids+=($!)
  for _ in $(seq 300); do pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
  abort "PipeWire did not start: $(cat "$log")"
}

# Only the windows of the process the script started: a window manager's or
# a leftover process's window of the same name is never taken for it.
window_of() {
  xdotool search --pid "$1" --name "$2" 2>/dev/null | head -1
}

await_window() {
  local win="" i
  for i in $(seq 2400); do
    win=$(window_of "$1" "$2")
    [ -n "$win" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  printf '%s' "$win"
}

# Wine in a folder of the script's own: a private HOME and WINEPREFIX under
# $tmp, no debug output, no .NET or HTML engine to install (and OVERRIDES,
# Wine's DLL overrides, beside them), UTF-8 arguments; at the exit Wine's
# server and the X server end and $tmp goes.
start_wine() {
  tmp=$(mktemp -d)
  own_xvfb
  wine_xvfb_pid=$xvfb_pid
  export HOME=$tmp/home WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${1:+;$1}"
  export LC_ALL=C.UTF-8 # arguments beyond ASCII reach Wine as UTF-8
  trap end_wine EXIT
  mkdir -p "$HOME"
}
end_wine() {
  wineserver -k 2>/dev/null
  kill "$wine_xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}

# A fresh Wine prefix as zyn's tests run it: Arial, Courier New and Times New
# Roman replaced by the Liberation faces, and unmanaged X windows (else each
# DestroyWindow waits 2 s for a window manager that is not there).
make_wine_prefix() {
  wineboot -i >/dev/null 2>&1
  local reg="$WINEPREFIX/zyn-test.reg"
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
  wine regedit /S "$reg" >/dev/null 2>&1
  wineserver -w
  rm -f "$reg"
}
