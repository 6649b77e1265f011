#!/usr/bin/env bash
# The queue screens on a CUPS print server named in [PrintServers]: the
# summary and the one-server list show its queues, the job list its jobs,
# and a hold or release made on the screen is what lpstat sees on the
# server.  Runs a cupsd of its own on 127.0.0.1 (needs root and cupsd;
# skipped with the reason otherwise).
. "$(dirname "$0")/e2e_lib.sh"

[ "$(id -u)" = 0 ] || { echo "SKIP: a private cupsd needs root"; exit 77; }
command -v cupsd >/dev/null 2>&1 || { echo "SKIP: cupsd is not installed (scripts/realbackends-cups.sh install)"; exit 77; }
command -v lpstat >/dev/null 2>&1 || { echo "SKIP: lpstat is not installed"; exit 77; }

. "$(dirname "$0")/../../scripts/realbackends-cups.sh"
# Beside, not inside, the test's own directory: the print server's user
# must reach its spool.
export KBK_CUPS_ROOT="/tmp/kbk-cups-e2e.$$"
# Numbers the job list's four digits show as they are.
export KBK_CUPS_FIRST_JOB=101
trap 'cups_down; cleanup' EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cups_up "" 127.0.0.1 "$port" >"$E2E_TMP/cups_up.log" 2>&1 || { cat "$E2E_TMP/cups_up.log" >&2; fail "cupsd did not start"; }
host="127.0.0.1:$port"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
printf '[Net]\nComputerName = E2EHOST\n\n[PrintServers]\nPRT1,ipp://%s\n' "$host" >"$fixture/QEV.INI"
printf 'printed by e2e\n' >"$fixture/a.txt"
# LASER is paused with one job waiting in it.
cupsdisable -h "$host" LASER || fail "LASER not paused"
lp -h "$host" -d LASER -t E2EDOC "$fixture/a.txt" >/dev/null || fail "no job submitted"
job=$(lpstat -h "$host" -o LASER | awk 'NR == 1 { sub(/.*-/, "", $1); print $1 }')
[ -n "$job" ] || fail "the job is not on the server"
cd "$fixture" || fail "no fixture"

start_keldar "$fixture"
wait_for "QEV.INI"

# The queue summary: the print server's two queues, LASER paused with its
# waiting job.
keys M-F12
keys q
wait_for "Queue Summary"
wait_for "PLOTTER"
screen | grep -E '\\\\PRT1 +Paused +Waiting +1 +LASER +Laser, second floor' >/dev/null ||
  fail "LASER is not listed as paused with one waiting job"
screen | grep -E '\\\\PRT1 +Active .* 0 +PLOTTER' >/dev/null || fail "PLOTTER is not listed"

# Its job list: the job as lpstat numbers it; H holds it on the server.
keys Enter
wait_for "Queue: LASER"
wait_for "E2EDOC"
screen | grep -E "^ *$job +1\\.024 .* root +Waiting .*E2EDOC" >/dev/null || fail "job $job is not listed"
keys H
wait_for "Paused"
lpstat -h "$host" -l -o LASER | grep -q "job-hold-until-specified" || fail "the hold is not on the server"
keys R
wait_for "Waiting"
lpstat -h "$host" -l -o LASER | grep -q "job-hold-until-specified" && fail "the job is still held on the server"
keys Escape
wait_for "Queue Summary"

# R releases LASER: the server prints the job and the queue is enabled.
keys R
for i in $(seq 1 50); do
  lpstat -h "$host" -p LASER | grep -q "enabled" && [ -z "$(lpstat -h "$host" -o LASER)" ] && break
  sleep 0.1
done
lpstat -h "$host" -p LASER | grep -q "enabled" || fail "LASER was not released on the server"
[ -z "$(lpstat -h "$host" -o LASER)" ] || fail "the job was not printed"
keys Escape
wait_gone "Queue Summary"

# The one-server list: PRT1 typed in the prompt; H pauses PLOTTER.
keys M-F11
wait_for "Manage Queues"
type_text PRT1
keys Enter
wait_for "Defined Queues"
wait_for "PLOTTER"
keys Down
keys H
for i in $(seq 1 50); do
  lpstat -h "$host" -p PLOTTER | grep -q "disabled" && break
  sleep 0.1
done
lpstat -h "$host" -p PLOTTER | grep -q "disabled" || fail "PLOTTER was not held on the server"
wait_for "Paused"
keys Escape
wait_for "Manage Queues"
keys Escape
wait_gone "Manage Queues"

keys M-x
assert_restored 0

# keldar-net reads the same [PrintServers] line.
net="$(dirname "$KELDAR")/keldar-net"
if [ -x "$net" ]; then
  "$net" PRINT '\\PRT1' >"$E2E_TMP/net.out" 2>&1 || { cat "$E2E_TMP/net.out" >&2; fail "NET PRINT \\\\PRT1 failed"; }
  grep -q "PLOTTER   Paused" "$E2E_TMP/net.out" || { cat "$E2E_TMP/net.out" >&2; fail "NET PRINT does not list PLOTTER paused"; }
  "$net" PRINT '\\PRT1\PLOTTER' /RELEASE >/dev/null || fail "NET PRINT /RELEASE failed"
  lpstat -h "$host" -p PLOTTER | grep -q "enabled" || fail "PLOTTER was not released on the server"
fi
echo PASS
