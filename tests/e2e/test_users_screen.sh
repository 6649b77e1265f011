#!/usr/bin/env bash
# The administration console's Users screen on the real program: Alt-F2,
# the Retrieve Users dialog, the list of the domain's accounts, an account
# added there, and the same account seen by keldar-net.
. "$(dirname "$0")/e2e_lib.sh"

net="$(dirname "$1")/keldar-net"
[ -x "$net" ] || fail "keldar-net not found beside $1"
fixture="$E2E_TMP/data"
mkdir -p "$fixture"
printf '[Net]\nComputerName = E2EHOST\n' >"$fixture/QEV.INI"
cd "$fixture" || fail "no fixture"

# The administrator's first logon sets its password; two accounts to list.
printf 'Adm1nPw\nAdm1nPw\n' | "$net" --computer E2EHOST LOGON ROOT '*' >/dev/null 2>&1 ||
  fail "the first logon failed"
"$net" --computer E2EHOST USER ANNA Secret1 /ADD >/dev/null || fail "ANNA not added"
"$net" --computer E2EHOST USER BERT Secret2 /ADD >/dev/null || fail "BERT not added"

start_keldar "$fixture"
wait_for "QEV.INI"

keys M-F2
wait_for "Retrieve Users"
keys Enter
wait_for "UserId"
wait_for "BERT"
screen | grep -qF "ANNA" || fail "ANNA is not listed"

# A: the Add User Account dialog; UserId, privilege, comment, password twice.
add_user_on_screen CARL "Added by e2e" Pw12345
screen | grep -q "CARL *Added by e2e" || fail "CARL is not in the list"

"$net" --computer E2EHOST USER | grep -qx "CARL *" || fail "keldar-net does not list CARL"

keys M-x
assert_restored 0
echo PASS
