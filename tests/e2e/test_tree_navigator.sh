#!/usr/bin/env bash
# The directory tree in a real terminal: F9 reads the tree of the current
# directory, keys move through it and find a directory, Enter makes the chosen
# directory the file panel's directory.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/ALPHA/INNER" "$fixture/BETA/DEEP" "$fixture/GAMMA"
echo one >"$fixture/BETA/DEEP/MARKER.TXT"
echo two >"$fixture/TOP.TXT"

start_keldar "$fixture"
wait_for "TOP.TXT"

# F9: the subtree of the current directory, with the directory's ancestors
# on the way; the navigator shows the start's directories and its status.
keys F9
wait_for "Mode: Standard"
wait_for "ALPHA"
screen | grep -qF "BETA" || fail "BETA is not in the tree"
screen | grep -qF "GAMMA" || fail "GAMMA is not in the tree"

# Right goes to the first subdirectory; F finds DEEP below BETA (the order
# of the listing is the file system's, so the test does not count rows);
# Enter takes it into the file panel.
keys Right
keys F
wait_for "Find Directory"
keys D E E P Enter
wait_gone "Find Directory"
keys Enter
wait_for "MARKER.TXT"
screen | grep -qF 'BETA\DEEP\*' || fail "the panel's path is not the chosen directory"

keys M-x
assert_restored 0
echo PASS
