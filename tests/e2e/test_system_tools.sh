#!/usr/bin/env bash
# The system tools in a real terminal: F1 opens the help file shipped with
# the program, Enter on a topic jumps to it; E runs $EDITOR on the current
# file on the user's screen and the panel comes back; O runs the shell
# there until exit; the system information box shows the kernel's level.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
echo "first line" >"$fixture/note.txt"
cat >"$E2E_TMP/edit.sh" <<'SCRIPT'
#!/bin/sh
echo "added by the editor" >>"$1"
SCRIPT
chmod +x "$E2E_TMP/edit.sh"
unset QEVEDIT VISUAL COMSPEC
export EDITOR="$E2E_TMP/edit.sh" SHELL=/bin/sh

start_keldar "$fixture"
wait_for "note.txt"

# Help: the real file, found beside the binary; Enter on a contents line
# goes to its topic.
keys F1
wait_for "KELDAR/2 for Linux: Help"
wait_for "Line:"
for i in $(seq 1 17); do keys Down; done
screen | grep -qF "Line:  18/" || fail "the cursor is not on the contents' Drives line"
keys Enter
wait_for "Line: 105/"
screen | grep -qF "another drive.  The popup" || fail "Enter did not jump to the Drives topic"
keys Escape
wait_gone "Line:"
wait_for "note.txt"

# The editor edits the file by its path; afterwards the program's screen is
# back on the alternate screen.
keys Home Down E
wait_for "note.txt"
i=0
until grep -qF "added by the editor" "$fixture/note.txt"; do
  i=$((i + 1)); [ "$i" -lt 50 ] || fail "the editor did not edit note.txt"; sleep 0.1
done
sleep 0.3
[ "$(pane_flag alternate_on)" = 1 ] || fail "the program's screen did not come back"
screen | grep -qF "note.txt" || fail "the panel is not shown after the editor"

# O: the shell on the user's screen until exit, then the panel again.
keys O
i=0
until [ "$(pane_flag alternate_on)" = 0 ]; do
  i=$((i + 1)); [ "$i" -lt 50 ] || fail "the command processor did not get the user's screen"; sleep 0.1
done
wait_for "[ RETURN WITH EXIT ]"
keys -l "echo shell-ran-here"
keys Enter
wait_for "shell-ran-here"
keys -l "exit"
keys Enter
i=0
until [ "$(pane_flag alternate_on)" = 1 ]; do
  i=$((i + 1)); [ "$i" -lt 50 ] || fail "the program's screen did not come back after exit"; sleep 0.1
done
wait_for "note.txt"

keys C-F12
wait_for "System-Info"
level=$(uname -r | cut -d. -f1-2)
screen | grep -qF "Level: $level" || fail "the system information does not show the kernel level $level"
keys Enter
wait_gone "System-Info"

keys M-x
assert_restored 0
echo PASS
