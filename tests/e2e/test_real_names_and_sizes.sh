#!/usr/bin/env bash
# In a real terminal: F7 and Shift-F7 on a file shown under a stand-in
# change the case of the real name's letters and keep its other
# characters; sparse files of 1.5 GB and 10 GB show their sizes whole, in
# their columns.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
real=$'\xc3\xa9t\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.txt'        # été-日本.txt
upper=$'\xc3\x89T\xc3\x89-\xe6\x97\xa5\xe6\x9c\xac.TXT'       # ÉTÉ-日本.TXT
echo kept >"$fixture/$real"
truncate -s 1572864000 "$fixture/big"
truncate -s 10737418240 "$fixture/huge"

row() { screen | sed -n "$(($1 + 1))p"; }

start_keldar "$fixture"
wait_for "huge"
# Sizes: the 10 GB line in MB, the attribute column where the small
# file has it, and the totals inside the status panel.
line=$(screen | grep -F "huge")
echo "$line" | grep -qF "    10.240 MB  ....a." || fail "10 GB line: $line"
screen | grep -qF "   11.740 MB" || fail "total bytes not shown in MB"
screen | grep -qF ".572.864" && fail "a size lost its leading digits"
screen | grep -qE "(Size|Free):[0-9]" && fail "a disk figure runs into its label"

# The stand-in is the last entry.
keys End
wait_for "4/4"
screen | grep -qF "~" || fail "no stand-in shown"
keys F7
for i in $(seq 1 50); do [ -e "$fixture/$upper" ] && break; sleep 0.1; done
[ -e "$fixture/$upper" ] || { ls "$fixture" >&2; fail "F7 did not make the real name upper case"; }
[ "$(cat "$fixture/$upper")" = kept ] || fail "data of the renamed file changed"
keys S-F7
for i in $(seq 1 50); do [ -e "$fixture/$real" ] && break; sleep 0.1; done
[ -e "$fixture/$real" ] || { ls "$fixture" >&2; fail "Shift-F7 did not bring the real name back"; }
[ "$(ls "$fixture" | wc -l)" = 3 ] || { ls "$fixture" >&2; fail "a stand-in became a host name"; }

keys M-x
assert_restored 0
