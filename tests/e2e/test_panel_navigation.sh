#!/usr/bin/env bash
# The file panel in a real terminal: the cursor moves and scrolls, the
# screen splits, the panels switch, and Alt-X leaves the terminal as it was.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture/SUBDIR"
for i in $(seq -w 1 30); do echo "$i" >"$fixture/F$i.TXT"; done

# row N of the screen (0-based), as capture-pane shows it
row() { screen | sed -n "$(($1 + 1))p"; }

start_keldar "$fixture"
wait_for "F16.TXT"
# The fixture is a subdirectory: ".." first, then SUBDIR and the files.
row 3 | grep -qF '\..' || fail "'..' not on the first list row"
row 4 | grep -qF "SUBDIR" || fail "SUBDIR not on the second list row"
row 2 | grep -qF "1/32" || fail "position text is not 1/32"

# Down twice: the position text follows.
keys Down Down
wait_for "3/32"

# End and Down: the list scrolls by one line.
keys End
wait_for "18/32"
keys Down
wait_for "19/32"
row 3 | grep -qF "SUBDIR" || fail "the list did not scroll by one line"
row 20 | grep -qF "F17.TXT" || fail "the new bottom line is not F17.TXT"

# PgDn: the next page.
keys PPage
keys NPage
wait_for "F30.TXT"

# Ctrl-Home: back to the first entry.
keys C-Home
wait_for "    1/32"

# Ctrl-Return (sent as Ctrl-J, the line feed) splits the screen.
keys C-j
i=0
until row 11 | grep -qF "────────────────────────────────"; do
  i=$((i + 1)); [ "$i" -lt 50 ] || fail "no split rule on row 11"; sleep 0.1
done
row 11 | grep -qF "┤" || fail "the split rule does not meet the status panel"

# Tab: panel 2 reads the directory into the lower half.
keys Tab
wait_for "List #2"
row 12 | grep -qF '\..' || fail "panel 2 does not start on row 12"
row 13 | grep -qF "SUBDIR" || fail "panel 2 does not list the directory"
row 3 | grep -qF '\..' || fail "panel 1 is no longer shown in the upper half"
keys Tab
wait_for "List #1"

# Ctrl-Return again: one panel over the whole area.
keys C-j
i=0
while row 11 | grep -qF "────────────────────────────────"; do
  i=$((i + 1)); [ "$i" -lt 50 ] || fail "the split rule stayed"; sleep 0.1
done

keys M-x
assert_restored 0
echo PASS
