#!/usr/bin/env bash
# The viewer and File Find in a real terminal: V shows the current file,
# F finds a text in it, Esc goes back to the panel; Ctrl-F finds a text in
# the marked files; Ctrl-S finds files by name across the subtree and the
# panel shows them with their paths.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/SUB"
printf 'first line\nthe needle is here\nlast line\n' >"$fixture/NOTES.TXT"
printf 'another needle\n' >"$fixture/SUB/DEEP.TXT"
printf 'no text file\n' >"$fixture/SUB/OTHER.DAT"

start_keldar "$fixture"
wait_for "NOTES.TXT"

# The last entry is NOTES.TXT: view it.
keys End
keys v
wait_for "Mode: Formatted"
screen | grep -qF "first line" || fail "the viewer does not show the file"
keys F
wait_for "Ascii:"
keys n e e d l e Enter
wait_for "Found at:"
screen | grep -qF "Found at:       15" || fail "the match is not at offset 15"
keys Escape
wait_gone "Mode: Formatted"
wait_for "NOTES.TXT"

# Space marks NOTES.TXT; Ctrl-F searches the marked files and shows the
# hit in the viewer.
keys Space
wait_for "Marked:         1"
keys C-f
wait_for "Text Search"
keys l a s t Enter
wait_for "Found at:       30"
keys Escape
wait_gone "Found at:"

# Ctrl-S: File Find by name from the current directory down (Use Basepath
# checked; the base path is the current directory).
keys C-s
wait_for "File Find"
keys "*.TXT" Tab X Enter
wait_for "Mode: File Find"
screen | grep -qF "Matching:       2" || fail "not two hits"
# Ctrl-F2 shows the names without their paths.
keys C-F2
wait_for "DEEP.TXT"
screen | grep -qF "OTHER.DAT" && fail "a file that does not match is listed"

# V on a hit views it through its full path.
keys Home v
wait_for "Mode: Formatted"
keys Escape
wait_for "Mode: File Find"

keys M-x
assert_restored 0
echo "PASS"
