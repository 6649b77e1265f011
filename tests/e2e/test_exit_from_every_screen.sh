#!/usr/bin/env bash
# Alt-X and SIGTERM end the program from every screen within 2 seconds and
# leave the terminal as the program found it, whatever that screen holds
# while it waits for a key.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/sub"
for i in 1 2 3; do echo "$i" >"$fixture/file$i.txt"; done
# Sparse, so it costs no disk to make, yet the copy writes long enough for
# its progress window to be seen.
truncate -s 8G "$fixture/big.bin"
# A real server whose helper greets, then reports entries read for ever:
# a request to it waits in its box until it is ended.
printf 'password = pw\n' >"$E2E_TMP/slow.creds"
chmod 600 "$E2E_TMP/slow.creds"
cat >"$E2E_TMP/slow-helper" <<'SH'
#!/bin/sh
printf '3\n1:R1:01:1'; printf '2\n1:R1:0'
n=0
while :; do n=$((n + 7)); printf '2\n1:P%d:%d' ${#n} $n; sleep 0.2; done
SH
chmod 700 "$E2E_TMP/slow-helper"
cat >"$fixture/QEV.INI" <<INI
[RealServers]
Helper = $E2E_TMP/slow-helper
SLOW1 = 10.0.0.9 SLOWDOM root $E2E_TMP/slow.creds
INI

# The screens, one row each: name | keys from the file panel | proof.
# Keys are tmux key names; =TEXT types TEXT literally.  The proof is text
# the screen shows once it is up, or "main-screen" when the screen is the
# user's own (the alternate screen is off while the program runs on).
# The panel lists \.., \sub, big.bin, file1.txt... from the top.  Nobody
# is logged on, so the ACL screen first reports that the ACL may not be read,
# and a user's alias assignments are refused before their screen opens.
# A new screen joins the test by adding its row here.
SCREENS=(
  "file panel         | Home                       | file3.txt"
  "ASCII table        | M-a                        | Toggle Hex/Decimal"
  "user screen        | F12                        | main-screen"
  "message box        | Escape                     | Quit KELDAR/2   ?"
  "error box          | F8 =sub Enter              | Directory already exists"
  "make directory     | F8                         | Make Directory:"
  "rename dialog      | Home Down Down Down R      | Old Name:"
  "mask dialog        | ?                          | Specifications"
  "pull-down menu     | F10                        | Toggle File Mark"
  "popup (list window)| S                          | Sort Mode"
  "copy progress      | Home Down Down c =sub Enter | Copying File(s)"
  "viewer             | Home Down Down Down v      | Mode: Formatted"
  "viewer, hex        | Home Down Down Down v F2   | Mode: Hex"
  "File Find dialog   | C-s                        | Use Basepath"
  "directory tree     | F9                         | Zoom F2 Size Mode"
  "space management   | F9 Tab                     | Space Management"
  "server prompt      | M-F3                       | Manage Groups"
  "Aliased Resources  | M-F4 Enter                 | Aliases on domain:"
  "Who am I box       | M-n w                      | Workstation  :"
  "More Options popup | M-F12                      | More KELDAR/2 Options"
  "Retrieve Users     | M-F2                       | Retrieve Users"
  "real server waiting| M-F2 =SLOW1 Enter          | Entries read:"
  "Users list         | M-F2 Enter                 | UserId"
  "Local Connections  | M-F1                       | Local Connections"
  "Groups list        | M-F3 Enter                 | GroupId"
  "Shares list        | M-F5 Enter                 | This Machine  Shares"
  "Open Files list    | M-F7 Enter                 | This Machine  Open Files"
  "Sessions list      | M-F8 Enter                 | This Machine  Sessions"

  "drive popup        | L                          | Press a letter for selecting a drive"
  "system information | C-F12                      | System-Info"
  "disk monitor       | C-l                        | Diskspace (KB)"
  "help viewer        | F1                         | KELDAR/2 for Linux: Help"

  "LOGON dialog       | M-n l                      | LM Logon"
  "Logon Data list    | M-n o                      | Remote Name / Group"
  "Change Password    | M-F12 p                    | Verification :"
  "Net Admin dialog   | M-F10                      | NET ADMIN"
  "Net Admin commands | M-F10 Down F2              | No list entries"
  "Queues prompt      | M-F11                      | Manage Queues"
  "Queue list         | M-F11 Enter                | Defined Queues"
  "Queue Summary      | M-F12 q                    | Queue Summary"
  "Netbios dialog     | M-F12 n                    | Name Types"
  "Netbios report     | M-F12 n Enter              | Names in Table"

  "user details       | M-F2 Enter v               | Details for User:"
  "clone dialog       | M-F2 Enter c               | Source UserId :"
  "wide user list     | M-F12 u Enter              | This Machine  Wide Userlist"
  "server accounts    | M-F12 s                    | Managing Server Accounts"
  "alias assignments  | M-F2 Enter e a             | Access is denied."

  "ACL read refused   | Home Down M-F9             | Access is denied."
  "ACL screen         | Home Down M-F9 Enter       | Audit-Flags"
  "ACL entry dialog   | Home Down M-F9 Enter a     | Add ACL-Entry"
  "ACL-Tree popup     | Home Down M-F9 Enter t     | ACL Tree Operations"
  "Special ACL Objects| M-F12 a                    | Special ACL Objects"

  "Applications list  | M-F6 Enter                 | Appl. ID"
  "Create Application | M-F6 Enter a               | Create Application"
  "application dialog | M-F6 Enter a o             | Create OS/2 Application"
  "dynamic assignments| M-F6 Enter a o F2          | Assign dynamic aliases"
  "user applications  | M-F2 Enter e p             | Select Applications for UserId:"
)

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; s=${s%"${s##*[![:space:]]}"}; printf '%s' "$s"; }

send_keys() {
  local key
  for key in $1; do
    case $key in
      =*) keys -l "${key#=}" ;;
      *) keys "$key" ;;
    esac
    sleep 0.1
  done
}

wait_shown() {
  local proof=$1 i=0
  if [ "$proof" != main-screen ]; then
    wait_for "$proof"
    return
  fi
  while [ "$i" -lt 100 ]; do
    [ "$(pane_flag alternate_on)" = 0 ] && return 0
    sleep 0.1; i=$((i + 1))
  done
  fail "the user's screen was never shown"
}

# ends_within_2s PID: the process is gone within 2 seconds.
ends_within_2s() {
  local i=0
  while [ "$i" -lt 40 ]; do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05; i=$((i + 1))
  done
  kill -KILL "$1" 2>/dev/null || true
  return 1
}

for row in "${SCREENS[@]}"; do
  IFS='|' read -r name path proof <<<"$row"
  name=$(trim "$name"); path=$(trim "$path"); proof=$(trim "$proof")
  for way in alt-x sigterm; do
    rm -f "$fixture/sub/big.bin"
    tm kill-session -t "$SESSION" 2>/dev/null || true
    start_keldar "$fixture"
    wait_for "file3.txt"
    send_keys "$path"
    wait_shown "$proof"
    # Long enough for the clock to come to the screen lock (it ticks every
    # 250 ms): a screen that holds it must not keep the exit waiting.
    [ "$name" = "copy progress" ] || sleep 0.5
    pid=$(tm display-message -p -t "$SESSION" '#{pane_pid}')
    kpid=$(pgrep -P "$pid" -f keldar | head -1)
    [ -n "$kpid" ] || fail "$name: keldar is not running"
    case $way in
      alt-x) keys M-x ;;
      sigterm) kill -TERM "$kpid" ;;
    esac
    ends_within_2s "$kpid" || fail "$name: $way did not end the program within 2 s"
    assert_restored 0
    echo "ok: $name, $way"
  done
done
echo PASS
