#!/usr/bin/env bash
# The reporting helpers of scripts.sh, run as a test script runs them (under
# set -e): a failing check prints its FAIL line and the script goes on, a
# passing one prints nothing, the arguments reach the command as they are
# (no second expansion), and finish's status says whether any failed.
# It reports with its own expect, not with the helpers it tests.
#   scripts_test.sh
set -euo pipefail
helpers="$(dirname "$0")/scripts.sh"
fail=0
expect() { # NAME WANTED-STATUS WANTED-OUTPUT SCRIPT
  local out rc=0
  out=$(bash -c "set -euo pipefail; source '$helpers'; $4" 2>&1) || rc=$?
  if [ "$rc" -ne "$2" ] || [ "$out" != "$3" ]; then
    echo "FAIL: $1: status $rc (wanted $2), said '$out' (wanted '$3')"
    fail=1
  fi
}
expect "nothing failed" 0 "" 'check "true holds" true; check "a file" test -d /; finish'
expect "a failing check runs on" 1 $'FAIL: false holds\nafter' 'check "false holds" false; echo after; finish'
expect "negated" 1 "FAIL: / is no folder" 'check "/ is a folder" ! test -f /; check "/ is no folder" ! test -d /; finish'
expect "fail and a summary" 1 $'FAIL: one\nFAIL: two\nt: 2 failed' 'fail one; fail two; finish t'
expect "a summary when all passed" 0 "t: all passed" 'check x true; finish t'
expect "no second expansion" 0 "" 'v="\$(exit 1)"; check "a literal" test "$v" = "\$(exit 1)"; finish'
expect "a failed background job counts" 1 "FAIL: in the background" \
  '(fail "in the background"; exit 1) & a=$!; (exit 0) & b=$!; wait_all $a $b; finish'
expect "a table's check" 0 "" 'holds "test -d / && ! test -f / && true" || fail holds; finish'
expect "a table's check that fails" 1 "FAIL: holds" 'holds "test -d / && false && true" || fail holds; finish'
expect "a table's check, negated" 1 "FAIL: holds" 'holds "true && ! test -d /" || fail holds; finish'
expect "a table's check is not evaluated" 1 "FAIL: holds" 'holds "test \$(echo a) = a" 2>/dev/null || fail holds; finish'
expect "abort ends at once" 1 "FAIL: gone" 'abort gone; echo never'
expect "a missing tool" 1 \
  "FAIL: no-such-tool-here is missing: install the package p (./setup --for test installs it)" \
  'need no-such-tool-here p; echo never'
[ "$fail" -eq 0 ] && echo "scripts.sh: its helpers report as they say"
exit "$fail"
