#!/usr/bin/env bash
# A resize storm, a terminal smaller than 80x25 and back, then SIGTERM: the
# program repaints, never crashes, and leaves the terminal as it found it.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
for i in 1 2 3 4 5; do echo "$i" >"$fixture/file$i.txt"; done

start_keldar "$fixture"
wait_for "file5.txt"
for size in 100x40 60x20 81x26 70x24 120x50 80x25; do
  tm resize-window -t "$SESSION" -x "${size%x*}" -y "${size#*x}"
  sleep 0.05
done
tm resize-window -t "$SESSION" -x 60 -y 20
wait_for "needs 80x"
tm resize-window -t "$SESSION" -x 80 -y 25
wait_for "file5.txt"
# Garbage and a truncated sequence must not end or cancel anything.
keys -l $'\e[99;99;99~\e[<0;500;500M\e['
sleep 0.3
screen | grep -qF "file5.txt" || fail "garbage input changed the screen"
pid=$(tm display-message -p -t "$SESSION" '#{pane_pid}')
kpid=$(pgrep -P "$pid" -f keldar | head -1)
[ -n "$kpid" ] || fail "keldar is not running"
kill -TERM "$kpid"
assert_restored 0
echo PASS
