#!/usr/bin/env bash
# Ctrl-F6 compares the marked file with the file of its name in another
# directory and lists the result; F4 jumps to that directory, and F4 in
# the jump dialog offers it again from the path list.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/OTHER"
printf 'same text\n' >"$fixture/SAME.TXT"
printf 'same text\n' >"$fixture/OTHER/SAME.TXT"
printf 'only here\n' >"$fixture/OTHER/ONLY.TXT"

start_keldar "$fixture"
wait_for "SAME.TXT"
keys End Space
wait_for "Marked:         1"
keys C-F6
wait_for "Compare to files in directory:"
keys "OTHER" Enter
wait_for "Compare Results"
screen | grep -qE "Ok +SAME.TXT" || fail "the result line is not Ok for SAME.TXT"
keys Escape
wait_gone "Compare Results"

keys F4
wait_for "Jump to directory"
keys "OTHER" Enter
wait_for "ONLY.TXT"

keys F4
wait_for "Jump to directory"
keys F4
wait_for "Path List"
screen | grep -qF "OTHER" || fail "the path list does not hold the directory"
keys Escape Escape
wait_gone "Jump to directory"

keys M-x
assert_restored 0
echo "PASS"
