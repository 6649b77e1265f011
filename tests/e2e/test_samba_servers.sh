#!/usr/bin/env bash
# The Net screens against the Samba test servers of scripts/realbackends.sh
# (run inside the client namespace kbk-cli): the Users, Groups, Shares,
# Sessions and Open Files lists of the classic PDC \\PDC1 show its data,
# and an account added on the Users screen (its password marked expired)
# logs on through the LOGON dialog at the server's domain, choosing a new
# password, then through smbclient, and becomes the workstation's user.
# Skipped, with the reason, where the servers are not up.
. "$(dirname "$0")/e2e_lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
state=${KBK_STATE_DIR:-/run/kbk-realbackends}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the network namespace kbk-cli"
[ -r "$state/credentials" ] || skip "the test servers are not up (sudo bash scripts/realbackends.sh up)"
ip netns exec kbk-cli true 2>/dev/null || skip "no network namespace kbk-cli"
command -v smbclient >/dev/null || skip "smbclient is missing"
[ -x "$(dirname "$1")/keldar-smb" ] || skip "keldar-smb was not built (samba-dev missing)"
password=$(sed -n 's/^password = //p' "$state/credentials")
cli() { ip netns exec kbk-cli "$@"; }
# Unix user names travel in the arguments; the passwords on standard input.
smb_as() { printf '%s\n' "$2" | cli smbclient -s "$state/client.conf" -U "KBKNT4\\$1" "//10.77.1.1/public" "${@:3}"; }

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
cat >"$fixture/QEV.INI" <<INI
[Net]
ComputerName = E2EHOST
[RealServers]
PDC1 = 10.77.1.1 KBKNT4 root $state/credentials
INI
cd "$fixture" || fail "no fixture"
# A client of the server that holds a file open while the screens look.
user=KBKE2E1
net="$(dirname "$1")/keldar-net"
cli "$net" --config "$fixture/QEV.INI" '\\PDC1' USER $user /DELETE >/dev/null 2>&1 || true
cli "$net" --config "$fixture/QEV.INI" '\\PDC1' USER KBKE2A /DELETE >/dev/null 2>&1 || true
cli "$net" --config "$fixture/QEV.INI" -q '\\PDC1' USER $user Kbk.Pass1 /ADD || fail "no client account"
file="e2e$$.txt"
mkfifo "$E2E_TMP/hold"
(printf 'Kbk.Pass1\n'; cat "$E2E_TMP/hold") |
  cli /usr/bin/python3 -s -E "$here/../realbackend/hold_open.py" "$state/client.conf" 10.77.1.1 KBKNT4 $user public "$file" >"$E2E_TMP/held" &
exec 7>"$E2E_TMP/hold"
for _ in $(seq 50); do grep -q ready "$E2E_TMP/held" && break; sleep 0.1; done
grep -q ready "$E2E_TMP/held" || fail "the client did not open its file: $(cat "$E2E_TMP/held")"

E2E_PREFIX="ip netns exec kbk-cli" start_keldar "$fixture"
wait_for "QEV.INI"

# Users: the server's accounts, and one added there.
keys M-F2
wait_for "Retrieve Users"
keys -l PDC1
keys Enter
wait_for "UserId"
wait_for "User:"
keys C-End
wait_for "$user"
add_user_on_screen KBKE2A "Added by e2e" Pw12345
# The dialog upper-cases what is typed in its password fields, and marks
# a new account's password expired: the server holds it to that.
smb_as KBKE2A PW12345 -c ls 2>&1 | grep -q PASSWORD_MUST_CHANGE || fail "the new account's password is not marked expired"
keys Escape
wait_for "Retrieve Users"
keys Escape
wait_gone "Retrieve Users"

# LOGON with LM Logon at the server's domain: the server checks it.  A
# wrong password fails there; the right one asks for a new password,
# which the server then takes, and logs on.
lm_logon() {
  open_lm_logon
  keys -l KBKE2A
  keys Down
  keys -l "$1"
  keys Down
  keys -l KBKNT4
  keys Enter
}
lm_logon WRONG99
wait_for "Logon failed"
screen | grep -q "Logon successful" && fail "a wrong password logged on"
keys Enter
wait_gone "Logon failed"
screen | grep -q "LM Logon" && keys Escape
wait_gone "LM Logon"
lm_logon PW12345
wait_for "Password expired"
keys -l PW12345
keys Down
keys -l PW67890
keys Down
keys -l PW67890
keys Enter
wait_for "Logon successful"
keys Enter
wait_gone "Logon successful"
smb_as KBKE2A PW67890 -c ls >/dev/null 2>&1 || fail "smbclient cannot log on with the new password"
# The workstation now has that user of that domain.
keys M-n
wait_for "Who am I"
keys w
wait_for "User ID      : KBKE2A"
wait_for "Logon Domain : KBKNT4"
keys Enter
wait_gone "Workstation  :"

# Groups, Shares, Sessions, Open Files of \\PDC1: each from the server
# prompt of its Manage command.
open_list() {
  keys "$1"
  wait_for "$2"
  keys -l PDC1
  keys Enter
  wait_for "$3"
}
close_list() {
  keys Escape
  wait_for "$1"
  keys Escape
  wait_gone "$1"
}
open_list M-F3 "Manage Groups" "GroupId"
wait_for "Domain Admins"
close_list "Manage Groups"

open_list M-F5 "Manage Shared Netnames" "PDC1  Shares"
wait_for "public"
close_list "Manage Shared Netnames"

open_list M-F8 "Manage Sessions" "PDC1  Sessions"
# The server names the client by its address (cut by the Machine column).
wait_for "$user"
screen | grep -q "10\.77\.1\..*$user" || fail "the session of $user does not show its address"
close_list "Manage Sessions"

open_list M-F7 "Manage Open Files" "PDC1  Open Files"
# The path is longer than its column: the client's account marks the row.
wait_for "$user"
keys c
wait_for "Close File ?"
keys Enter
wait_gone "$user" 15
close_list "Manage Open Files"

exec 7>&-
keys M-x
assert_restored 0

# keldar-net LOGON at the server's domain: the server checks it, this
# workstation records it, LOGOFF ends it.
knet() { cli "$net" --config "$fixture/QEV.INI" "$@"; }
knet LOGON $user Kbk.Pass1 /DOMAIN:KBKNT4 | grep -q "$user was logged on" || fail "keldar-net LOGON /DOMAIN failed"
knet WHO | grep -q "Logon domain *KBKNT4" || fail "the workstation does not show the server's domain: $(knet WHO)"
knet WHO | grep -q "User ID *$user" || fail "the workstation does not show $user"
knet LOGOFF | grep -q "$user was logged off" || fail "keldar-net LOGOFF failed"
knet WHO | grep -q "(guest)" || fail "still logged on after LOGOFF: $(knet WHO)"
# PASSWORD /DOMAIN goes to the domain's server; LOGON stays with this
# workstation even when the line names the server.
knet PASSWORD /DOMAIN:KBKNT4 $user Kbk.Pass1 Kbk.Pass2 | grep -q "completed successfully" || fail "PASSWORD /DOMAIN failed"
knet '\\PDC1' LOGON $user Kbk.Pass2 /DOMAIN:KBKNT4 | grep -q "$user was logged on" || fail "\\\\PDC1 LOGON failed"
knet WHO | grep -q "User ID *$user" || fail "\\\\PDC1 LOGON was not recorded: $(knet WHO)"
knet LOGOFF >/dev/null || fail "keldar-net LOGOFF failed"
cli "$net" --config "$fixture/QEV.INI" -q '\\PDC1' USER KBKE2A /DELETE || true
cli "$net" --config "$fixture/QEV.INI" -q '\\PDC1' USER $user /DELETE || true
echo PASS
