#!/usr/bin/env bash
# A first session in a window of 80x24: the whole screen without a size
# warning, a Linux path typed into the copy and jump dialogs (taken as the
# drive whose root holds it and shown in the drive form), Backspace on the
# panel that leaves the directory-size switch alone, and the latched quick
# search shown on the title line.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
target="$E2E_TMP/target"
mkdir -p "$fixture" "$target/deep"
for i in 1 2 3; do echo "$i" >"$fixture/file$i.txt"; done
printf '[Drives]\nT = %s\n' "$target" >"$fixture/QEV.INI"

E2E_ROWS=24 start_keldar "$fixture"
wait_for "file3.txt"
screen | grep -qF "Terminal too small" && fail "80x24 shows the size warning"
[ "$(screen | sed -n 24p | grep -c 'F10Menu')" = 1 ] || fail "the key bar is not on the last row"
[ "$(screen | sed -n 23p | grep -c '┴')" = 1 ] || fail "the bottom rule is not above the key bar"

# Backspace (DEL and ^H) is not Ctrl-H: no re-read shows a file made behind
# the panel's back, and the Switches menu still shows the directory sizes off.
echo new >"$fixture/late.txt"
keys BSpace
keys -l $'\x08'
sleep 0.5
screen | grep -qF "late.txt" && fail "Backspace re-read the list as Ctrl-H does"
keys F10
wait_for "Toggle File Mark"
keys Right Right Right
wait_for "Dir Sizes"
screen | grep -F "Dir Sizes" | grep -qF "√" && fail "Backspace switched the directory sizes on"
keys Escape
sleep 0.3
screen | grep -qF "Dir Sizes" && keys Escape
wait_gone "Dir Sizes"

# The copy dialog: a Linux path lands on drive T:, nothing in the current
# directory is made of the name without its slashes.
keys Home Down
wait_for "file1.txt"
keys c
wait_for "Copy: file1.txt"
type_text "$target/deep"
keys Enter
i=0
while [ ! -f "$target/deep/file1.txt" ] && [ "$i" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -f "$target/deep/file1.txt" ] || fail "the copy did not reach $target/deep"
ls "$fixture" | grep -qi "deep" && fail "a file named after the path without slashes was made"

# The jump dialog: the title shows the drive form.
keys F4
wait_for "Jump to directory"
type_text "$target/deep"
keys Enter
wait_for "T:\\deep\\*"

# Ctrl-Q latches the quick search: the title line says so with the text
# typed, and shows when the latch ends (here by its pause of 3 s).
keys C-q
wait_for "Quick search: _"
keys -l "fi"
wait_for "Quick search: FI_"
wait_gone "Quick search" 6
wait_for "T:\\deep\\*"

keys M-x
assert_restored 0
echo "PASS"
