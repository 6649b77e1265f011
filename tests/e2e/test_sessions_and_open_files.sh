#!/usr/bin/env bash
# Sessions and open files made by a second workstation: keldar-net as WKS2
# attaches X: to a share of this server and holds a file open; the
# program's Sessions screen shows WKS2 and its Open Files screen the file,
# which is closed from there.
. "$(dirname "$0")/e2e_lib.sh"

net="$(dirname "$1")/keldar-net"
[ -x "$net" ] || fail "keldar-net not found beside $1"
fixture="$E2E_TMP/data"
shared="$E2E_TMP/shared"
mkdir -p "$fixture" "$shared"
echo "held open" >"$shared/held.txt"
printf '[Net]\nComputerName = SRV\n[Drives]\nD = %s\n' "$shared" >"$fixture/QEV.INI"
cd "$fixture" || fail "no fixture"

printf 'Adm1nPw\nAdm1nPw\n' | "$net" LOGON ROOT '*' >/dev/null 2>&1 || fail "the first logon failed"
"$net" --drive "D=$shared" SHARE 'DATA=D:\' >/dev/null || fail "no share"
printf 'Adm1nPw\n' | "$net" --computer WKS2 LOGON ROOT '*' >/dev/null 2>&1 || fail "WKS2 did not log on"
"$net" --computer WKS2 USE 'X:' '\\SRV\DATA' >/dev/null || fail "WKS2 did not attach X:"
# OPEN holds the file until its input ends: its input is a FIFO that
# this script keeps open and closes at the end.
mkfifo "$E2E_TMP/hold"
"$net" --computer WKS2 OPEN '\\SRV\DATA\held.txt' <"$E2E_TMP/hold" >/dev/null 2>&1 &
holder=$!
exec 7>"$E2E_TMP/hold"
for _ in $(seq 50); do
  "$net" FILE | grep -q "held.txt" && break
  sleep 0.1
done
"$net" FILE | grep -q "held.txt" || fail "the file was never open"

start_keldar "$fixture"
wait_for "QEV.INI"

keys M-F8
wait_for "Manage Sessions"
keys Enter
wait_for "This Machine  Sessions"
wait_for "WKS2"
keys Escape
wait_for "Manage Sessions"
keys Escape
wait_gone "Manage Sessions"

keys M-F7
wait_for "Manage Open Files"
keys Enter
wait_for "This Machine  Open Files"
wait_for "held.txt"
keys c
wait_for "Close File ?"
keys Enter
wait_gone "held.txt"
"$net" FILE | grep -q "held.txt" && fail "the file is still open"

keys Escape
wait_for "Manage Open Files"
keys Escape
wait_gone "Manage Open Files"
keys M-x
assert_restored 0
exec 7>&-
wait "$holder" 2>/dev/null
echo PASS
