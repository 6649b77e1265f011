#!/usr/bin/env bash
# The program starts in a directory, lists it sorted, and ends leaving the
# terminal as it was.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/SUBDIR"
echo hello >"$fixture/alpha.txt"
echo world >"$fixture/beta.txt"

start_keldar "$fixture"
wait_for "SUBDIR"
screen | grep -qF "beta.txt" || fail "beta.txt not listed"
# Directories come before files with the start-up sort.
sub=$(screen | grep -n "SUBDIR" | head -1 | cut -d: -f1)
alpha=$(screen | grep -in "alpha.txt" | head -1 | cut -d: -f1)
[ "$sub" -lt "$alpha" ] || fail "directory not listed before the files"
keys M-x
assert_restored 0
echo PASS
