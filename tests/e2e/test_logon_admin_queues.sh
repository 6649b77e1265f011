#!/usr/bin/env bash
# Logon, Execute Net Admin and the print queues on the real program: the
# administrator's first logon sets its password through the expired-password
# dialog, USER run on the server lists the accounts, a file copied to LPT1
# becomes a job of the queue screen, held and released there.
. "$(dirname "$0")/e2e_lib.sh"

net="$(cd "$(dirname "$1")" && pwd)/keldar-net"
[ -x "$net" ] || fail "keldar-net not found beside $1"
fixture="$E2E_TMP/data"
mkdir -p "$fixture"
printf '[Net]\nComputerName = E2EHOST\n' >"$fixture/QEV.INI"
printf 'printed by e2e\r\n' >"$fixture/a.txt"
cd "$fixture" || fail "no fixture"
admin=$(id -un | tr '[:lower:]' '[:upper:]' | cut -c1-20)

start_keldar "$fixture"
wait_for "QEV.INI"

# LOGON with LM Logon: the first logon of the administrator has no password
# yet and must set one.
open_lm_logon
keys -l "$admin"
keys Enter
wait_for "Password expired"
keys Down
keys -l Adm1nPw
keys Down
keys -l Adm1nPw
keys Enter
wait_for "Logon successful"
keys Enter
wait_gone "Logon successful"

"$net" --computer E2EHOST USER ANNA Secret1 /ADD >/dev/null || fail "ANNA not added (not logged on?)"
"$net" --computer E2EHOST PRINT LASER /ADD /HOLD >/dev/null || fail "the queue was not created"

# Execute Net Admin: USER on this machine.
keys M-F10
wait_for "NET ADMIN"
keys Down
keys -l USER
keys Enter
wait_for "Line:"
wait_for "ANNA"
screen | grep -qF "$admin" || fail "the administrator is not listed"
keys Escape
wait_for "NET ADMIN"
keys Escape
wait_gone "NET ADMIN"

# a.txt copied to LPT1 is printed through the spooler into LASER (held).
# The panel lists \.., a.txt, QEV.INI.
keys Home
keys Down
keys c
wait_for "Copy"
keys -l LPT1
keys Enter
sleep 1
"$net" --computer E2EHOST PRINT LASER >"$E2E_TMP/jobs" 2>&1 || true
grep -q "16 bytes" "$E2E_TMP/jobs" || fail "no job of a.txt's 16 bytes in LASER"

# The queue screen: Print Queues, this machine, the job list, hold, release.
keys M-F11
wait_for "Manage Queues"
keys Enter
wait_for "Defined Queues"
wait_for "LASER"
keys Enter
wait_for "Queue: LASER"
keys H
sleep 1
wait_for "Paused"
keys R
sleep 1
wait_for "Waiting"
keys Escape
wait_for "Defined Queues"
keys Escape
wait_for "Manage Queues"
keys Escape
wait_gone "Manage Queues"

keys M-x
assert_restored 0
echo PASS
