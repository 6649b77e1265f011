#!/usr/bin/env bash
# A QEV.INI the user may not read: once the screen is up a box says so,
# and the panel comes after it with the defaults; when the screen cannot
# start (TERM=dumb) the message goes to standard error.  Runs as the
# unprivileged user nobody (root reads every file).
. "$(dirname "$0")/e2e_lib.sh"

if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: setpriv is missing"; exit 0; }
  E2E_PREFIX="setpriv --reuid=nobody --regid=nogroup --clear-groups"
elif [ -r /etc/shadow ]; then
  echo "SKIP: this user reads every file"; exit 0
else
  E2E_PREFIX=""
fi
chmod 755 "$E2E_TMP"
chmod 777 "$HOME"
fixture="$E2E_TMP/data"
mkdir -p "$fixture"
chmod 755 "$fixture"
echo 1 >"$fixture/file1.txt"
printf '[Misc]\nmono=ON\n' >"$fixture/QEV.INI"
chmod 000 "$fixture/QEV.INI"
[ "$(id -u)" = 0 ] || [ ! -r "$fixture/QEV.INI" ] || { echo "SKIP: the file stays readable"; exit 0; }

E2E_PREFIX=$E2E_PREFIX start_keldar "$fixture"
wait_for "Error loading QEV.INI !" 5
wait_for "file1.txt" 10
keys M-x
assert_restored 0

tm kill-session -t "$SESSION" 2>/dev/null || true
E2E_PREFIX=$E2E_PREFIX E2E_TERM=dumb start_keldar "$fixture"
wait_for "KELDAR-EXIT:1"
screen | grep -qF "Error loading QEV.INI !" || fail "the load error did not reach standard error"
echo "PASS"
