#!/usr/bin/env bash
# Enter on a script in a real terminal: the Execute dialog, the program in
# the same terminal with the keyboard its own (it reads a line), its
# return code shown afterwards and the panel back as it was.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
cat >"$fixture/RUN.SH" <<'SCRIPT'
#!/bin/sh
printf 'child asks: '
read answer
printf '%s|%s' "$answer" "$1" >"$(dirname "$0")/got.txt"
exit 3
SCRIPT
chmod 755 "$fixture/RUN.SH"

start_keldar "$fixture"
wait_for "RUN.SH"
keys End
keys Enter
wait_for "Parameters :"
keys "a;b c" Enter
wait_for "child asks:"
keys h e l l o Enter
wait_for "Return code: 3"
[ "$(cat "$fixture/got.txt" 2>/dev/null)" = "hello|a;b" ] || fail "the child did not get its line and argument: $(cat "$fixture/got.txt" 2>/dev/null)"
keys Enter
wait_gone "Return code: 3"
wait_for "RUN.SH"
screen | grep -qF "child asks:" && fail "the child's output is still on the panel"

keys M-x
assert_restored 0
echo "PASS"
