#!/usr/bin/env bash
# The Net menu of the real program against its embedded domain: the server
# prompt of a Manage command with its known-servers list, Who am I and the
# More Options popup; each closes back to the file panel.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
echo hello >"$fixture/alpha.txt"
cat >"$fixture/QEV.INI" <<'INI'
[Servers]
KNOWN1, first known server
[Net]
ComputerName = E2EHOST
INI

start_keldar "$fixture"
wait_for "alpha.txt"

# Alt-F3: the prompt of Manage Groups; F2 lists the known servers.
keys M-F3
wait_for "Manage Groups"
wait_for "Server:"
keys F2
wait_for "first known server"
keys Escape
wait_gone "first known server"
screen | grep -qF "Manage Groups" || fail "prompt closed with the list"
keys Escape
wait_gone "Manage Groups"
wait_for "alpha.txt"

# The Net menu's Who am I.
keys M-n
wait_for "Who am I"
keys w
wait_for "Workstation  : E2EHOST"
keys Enter
wait_gone "Workstation  :"

# Alt-F12: the More Options popup; Esc closes it.
keys M-F12
wait_for "More KELDAR/2 Options"
wait_for "Netbios Status"
keys Escape
wait_gone "More KELDAR/2 Options"
wait_for "alpha.txt"

keys M-x
assert_restored 0
echo PASS
