#!/usr/bin/env bash
# Alt-X, SIGTERM and SIGHUP in the middle of a 1 GiB copy onto an existing target:
# the program ends, the old target keeps its bytes, and no scratch file or
# other file is left in the target directory.
. "$(dirname "$0")/e2e_lib.sh"

src="$E2E_TMP/src"
dst="$E2E_TMP/dst"
mkdir -p "$src" "$dst"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$src/big.bin"
head -c $((1024 * 1024)) /dev/urandom >"$dst/big.bin"
old_sum=$(sha256sum <"$dst/big.bin")

scratch() { find "$dst" -maxdepth 1 -name '.~KQ*.TMP' | head -1; }

# run_copy END: starts the copy of big.bin onto dst\big.bin, freezes the
# program as soon as the scratch file is being written, ends it with END
# (altx, term or hup) and lets it go on.
run_copy() {
  local how=$1
  start_keldar "$src"
  wait_for "big.bin"
  keys Down
  keys c
  wait_for "To:"
  keys -l '..\dst\'
  keys Enter
  wait_for "Overwrite ?"
  keys y
  local i=0 part=""
  while [ "$i" -lt 2000 ]; do
    part=$(scratch)
    [ -n "$part" ] && break
    sleep 0.005; i=$((i + 1))
  done
  [ -n "$part" ] || fail "no scratch file appeared ($how)"
  local pid kpid
  pid=$(tm display-message -p -t "$SESSION" '#{pane_pid}')
  kpid=$(pgrep -P "$pid" -f keldar | head -1)
  [ -n "$kpid" ] || fail "keldar is not running ($how)"
  kill -STOP "$kpid"
  local size
  size=$(stat -c %s "$part" 2>/dev/null || echo gone)
  [ "$size" != gone ] && [ "$size" -lt $((1024 * 1024 * 1024)) ] ||
    { kill -CONT "$kpid"; fail "the copy was not in the middle when stopped ($how: $size)"; }
  if [ "$how" = altx ]; then
    keys M-x
    sleep 0.2
  elif [ "$how" = term ]; then
    kill -TERM "$kpid"
  else
    kill -HUP "$kpid"
  fi
  local start
  start=$(date +%s%N)
  kill -CONT "$kpid"
  assert_restored 0
  local ms=$((($(date +%s%N) - start) / 1000000))
  [ "$ms" -lt 5000 ] || fail "the end took $ms ms ($how)"
  [ "$(sha256sum <"$dst/big.bin")" = "$old_sum" ] || fail "the old target changed ($how)"
  local listing
  listing=$(ls -A "$dst")
  [ "$listing" = "big.bin" ] || fail "the target directory holds more than the old target ($how): $listing"
  tm kill-session -t "$SESSION"
}

run_copy altx
run_copy term
run_copy hup
echo PASS
