#!/usr/bin/env bash
# The screen follows the window: from 80x25 to 132x43 the layout is made
# for 43 rows (the Lines Mode field shows), and back at 80x25 it is the
# 25-row layout again; the key bar stays on the last row each time.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
for i in $(seq -w 1 40); do echo "$i" >"$fixture/file$i.txt"; done

start_keldar "$fixture"
wait_for "file17.txt"
tm resize-window -t "$SESSION" -x 132 -y 43
wait_for "43 Lines Mode" 2
wait_for "file35.txt" 2
[ "$(screen | sed -n 43p | grep -c 'F10Menu')" = 1 ] || fail "the key bar is not on row 43"
tm resize-window -t "$SESSION" -x 80 -y 25
wait_gone "Lines Mode" 2
wait_gone "file18.txt" 2
[ "$(screen | sed -n 25p | grep -c 'F10Menu')" = 1 ] || fail "the key bar is not on row 25"
screen | grep -qF "Terminal too small" && fail "the size warning stayed"
keys M-x
assert_restored 0
echo "PASS"
