#!/usr/bin/env bash
# TERM as the program meets it: a missing, unknown or dumb TERM is refused
# with a message that names TERM; on terminals without an alternate screen
# (linux, vt100) the last screen is cleared at exit and no mouse mode is
# left on.
. "$(dirname "$0")/e2e_lib.sh"

fixture="$E2E_TMP/data"
mkdir -p "$fixture"
for i in 1 2 3; do echo "$i" >"$fixture/file$i.txt"; done

refused() {
  local term=$1 text=$2
  tm kill-session -t "$SESSION" 2>/dev/null || true
  E2E_TERM=$term start_keldar "$fixture"
  wait_for "KELDAR-EXIT:1"
  screen | grep -qF -- "$text" || fail "TERM=$term: the message does not say: $text"
  echo "ok: TERM=$term refused"
}
refused unset "TERM is not set"
refused no-such-terminal "TERM=no-such-terminal is not a terminal type"
refused dumb "TERM=dumb cannot show a full screen"

for term in linux vt100; do
  tm kill-session -t "$SESSION" 2>/dev/null || true
  E2E_TERM=$term start_keldar "$fixture"
  wait_for "file3.txt"
  keys M-x
  assert_restored 0
  screen | grep -qF "file3.txt" && fail "TERM=$term: the last screen stayed after the exit"
  echo "ok: TERM=$term"
done
echo "PASS"
