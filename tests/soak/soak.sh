#!/usr/bin/env bash
# Several instances at once, for SOAK_SECONDS (default 20):
#   - SOAK_INSTANCES (default 3) keldar programs, each in a tmux server of
#     its own, copy their own version of common.bin onto the same file of
#     one shared directory, again and again, with scripted keys (the
#     overwrite question answered Yes); every instance opens the same
#     domain database at start;
#   - two keldar-net loops add users, put them into a group, add shares,
#     log the users on and off at workstations of their own, check what
#     they made, and delete it again, on that database.
# It begins with six keldar-net processes opening the new database at once.
# At the end: every instance ended on Alt-X with code 0 (no crash, no hang),
# the shared file is exactly one instance's version (never a mix or a
# part), no scratch file is left, every add was found afterwards, every
# delete took, and no command failed with a busy or locked database.
# A busy failure is retried by the script (at most 5 times) and counted.
#
#   tests/soak/soak.sh build/keldar build/keldar-net
#   SOAK_SECONDS=60 tests/soak/soak.sh build/keldar build/keldar-net
set -u

KELDAR=$(realpath "$1")
NET=$(realpath "$2")
SECONDS_TO_RUN=${SOAK_SECONDS:-20}
INSTANCES=${SOAK_INSTANCES:-3}
T=$(mktemp -d "${TMPDIR:-/tmp}/keldar-soak.XXXXXX")
export HOME="$T/home" XDG_DATA_HOME="$T/home/.local/share"
mkdir -p "$HOME" "$T/shared" "$T/out"
DB="$T/domain.db"
PW=Secret1

cleanup() {
  for i in $(seq 1 "$INSTANCES"); do tmux -S "$T/tmux$i.sock" kill-server 2>/dev/null; done
  [ -n "${KEEP_SOAK:-}" ] || rm -rf "$T"
}
trap cleanup EXIT

say() { echo "soak: $*"; }

# ---- keldar-net ------------------------------------------------------------------
# net COMPUTER LOG ARGS...: runs one command; a busy or locked database is
# retried (counted in LOG.retries), any other failure counted in LOG.failed
# with its text.  The command's exit code is returned.
net() {
  local computer=$1 log=$2; shift 2
  local tries=0 rc out
  while :; do
    out=$("$NET" --database "$DB" --computer "$computer" "$@" 2>&1 </dev/null)
    rc=$?
    echo ops >>"$log.ops"
    if [ "$rc" -ne 0 ] && printf '%s' "$out" | grep -qiE 'busy|locked|Error 54:'; then
      echo "$computer $*: $out" >>"$log.busy"
      tries=$((tries + 1))
      [ "$tries" -le 5 ] && { echo retry >>"$log.retries"; sleep 0.05; continue; }
    fi
    break
  done
  if [ "$rc" -gt 2 ]; then echo "$computer $*: exit $rc: $out" >>"$log.crash"; fi
  printf '%s\n' "$out"
  [ "$rc" -eq 0 ] || printf '%s\n' "$out" >"$log.last"
  return "$rc"
}

expect_ok() {
  local computer=$1 log=$2; shift 2
  net "$computer" "$log" "$@" >/dev/null || echo "$computer $*: failed: $(cat "$log.last")" >>"$log.failed"
}

net_loop() {
  local j=$1 end=$2 log="$T/out/net$j" k=0 admin="NA$j" user="NU$j"
  printf '%s\n' "$PW" | "$NET" --database "$DB" --computer "$admin" LOGON ROOT '*' >/dev/null 2>&1 ||
    echo "logon of ROOT at $admin failed" >>"$log.failed"
  while [ "$(date +%s)" -lt "$end" ]; do
    k=$((k + 1))
    local name="S${j}X$k" share="SH${j}X$k"
    expect_ok "$admin" "$log" USER "$name" "Pw$k" /ADD
    expect_ok "$admin" "$log" GROUP STAFF "$name" /ADD
    expect_ok NA0 "$log" SHARE "$share=C:${T//\//\\}\\shared" /REMARK:soak
    expect_ok "$user" "$log" LOGON "$name" "Pw$k"
    expect_ok "$user" "$log" WHO
    expect_ok "$user" "$log" LOGOFF
    # What was made is there.
    expect_ok "$admin" "$log" USER "$name"
    expect_ok NA0 "$log" SHARE "$share"
    net "$admin" "$log" GROUP STAFF | grep -q "$name" || echo "$name missing from STAFF" >>"$log.failed"
    expect_ok NA0 "$log" SHARE "$share" /DELETE
    expect_ok "$admin" "$log" USER "$name" /DELETE
    echo "$k" >"$log.rounds"
  done
}

# ---- keldar instances ---------------------------------------------------------------
tmi() { local i=$1; shift; tmux -S "$T/tmux$i.sock" "$@"; }
screen_of() { tmi "$1" capture-pane -p -t k 2>/dev/null; }

# wait_screen I TEXT SECONDS: 0 when instance I shows TEXT in time.
wait_screen() {
  local i=$1 text=$2 limit=$(($3 * 50)) n=0
  while [ "$n" -lt "$limit" ]; do
    screen_of "$i" | grep -qF -- "$text" && return 0
    sleep 0.02; n=$((n + 1))
  done
  return 1
}

start_instance() {
  local i=$1 dir="$T/k$i"
  mkdir -p "$dir/src" "$dir/etc"
  head -c $((2 * 1024 * 1024 + i * 4099)) /dev/urandom >"$dir/src/common.bin"
  printf '[Net]\nDatabase = %s\nComputerName = KWS%s\n' "$DB" "$i" >"$dir/etc/QEV.INI"
  tmi "$i" -f /dev/null new-session -d -s k -x 80 -y 25 -c "$dir/src" \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 DPATH=$dir/etc PATH=/usr/bin:/bin $KELDAR; echo KELDAR-EXIT:\$?; sleep 60"
  tmi "$i" set-option -t k remain-on-exit on >/dev/null
}

# A box left on the screen that is none of the copy's own: an error.
other_box() {
  local s
  s=$(screen_of "$1")
  printf '%s' "$s" | grep -q '╔' && ! printf '%s' "$s" | grep -qE 'Copying|Overwrite|To:'
}

copy_loop() {
  local i=$1 end=$2 log="$T/out/k$i" n=0
  if ! wait_screen "$i" "common.bin" 10 || other_box "$i"; then
    { echo "instance $i did not start cleanly:"; screen_of "$i"; } >>"$log.failed"
    tmi "$i" send-keys -t k Escape
  fi
  tmi "$i" send-keys -t k Down
  while [ "$(date +%s)" -lt "$end" ]; do
    tmi "$i" send-keys -t k c
    if ! wait_screen "$i" "To:" 5; then
      { echo "copy dialog did not come:"; screen_of "$i"; } >>"$log.failed"
      tmi "$i" send-keys -t k Escape Escape
      continue
    fi
    tmi "$i" send-keys -t k -l '..\..\shared\'
    tmi "$i" send-keys -t k Enter
    if ! wait_screen "$i" "Overwrite ?" 5; then
      { echo "no overwrite question:"; screen_of "$i"; } >>"$log.failed"
      tmi "$i" send-keys -t k Escape Escape
      continue
    fi
    tmi "$i" send-keys -t k y
    # Done when the panel is back with no box on it.
    local w=0
    while [ "$w" -lt 500 ]; do
      local s
      s=$(screen_of "$i")
      if ! printf '%s' "$s" | grep -q '╔'; then break; fi
      if other_box "$i"; then
        sleep 0.3
        if other_box "$i"; then
          { echo "error box after a copy:"; screen_of "$i"; } >>"$log.failed"
          tmi "$i" send-keys -t k Escape
        fi
      fi
      sleep 0.02; w=$((w + 1))
    done
    n=$((n + 1))
    echo "$n" >"$log.rounds"
  done
}

# ---- the run ----------------------------------------------------------------------------
say "$INSTANCES instances and 2 keldar-net loops for ${SECONDS_TO_RUN}s in $T"
# Six instances open the new database at the same moment: each must get
# it (NA0, the first to make it, is its controller and the shares' server).
for i in 1 2 3 4 5 6; do
  "$NET" --database "$DB" --computer NA0 USER >"$T/out/first$i.log" 2>&1 &
done
wait
for i in 1 2 3 4 5 6; do
  grep -q "completed successfully" "$T/out/first$i.log" ||
    { echo "simultaneous first open $i:"; cat "$T/out/first$i.log"; } >>"$T/out/first.failed"
done
# The administrator's first password, and the group the loops fill.
printf '%s\n%s\n' "$PW" "$PW" | "$NET" --database "$DB" --computer NA0 LOGON ROOT '*' >/dev/null 2>&1 ||
  { say "FAIL: the domain could not be set up"; exit 1; }
"$NET" --database "$DB" --computer NA0 GROUP STAFF /ADD >/dev/null || { say "FAIL: no group"; exit 1; }
head -c 1000 /dev/urandom >"$T/shared/common.bin"

for i in $(seq 1 "$INSTANCES"); do start_instance "$i"; done
end=$(($(date +%s) + SECONDS_TO_RUN))
pids=()
for j in 1 2; do net_loop "$j" "$end" & pids+=($!); done
for i in $(seq 1 "$INSTANCES"); do copy_loop "$i" "$end" & pids+=($!); done
wait "${pids[@]}"

# Every instance ends on Alt-X, in time, with code 0.
for i in $(seq 1 "$INSTANCES"); do
  tmi "$i" send-keys -t k M-x
  wait_screen "$i" "KELDAR-EXIT:0" 10 || { echo "instance $i did not end with code 0:"; screen_of "$i"; } >>"$T/out/k$i.failed"
done

# ---- the figures ---------------------------------------------------------------------------
count() { cat "$T"/out/$1 2>/dev/null | wc -l; }
sum_rounds() { local s=0 f; for f in "$T"/out/$1.rounds; do [ -f "$f" ] && s=$((s + $(cat "$f"))); done; echo "$s"; }
copies=$(sum_rounds 'k*')
rounds=$(sum_rounds 'net*')
netops=$(count 'net*.ops')
retries=$(count 'net*.retries')
busy=$(count 'net*.busy')
failed=$(count '*.failed')
crashes=$(count '*.crash')

# The shared file is one instance's version, whole.
sum=$(sha256sum <"$T/shared/common.bin")
whole=0
for i in $(seq 1 "$INSTANCES"); do [ "$(sha256sum <"$T/k$i/src/common.bin")" = "$sum" ] && whole=1; done
[ "$whole" = 1 ] || echo "shared/common.bin is no instance's version" >>"$T/out/check.failed"
scratch=$(find "$T/shared" "$T"/k*/src -name '.~KQ*' | wc -l)
[ "$scratch" = 0 ] || echo "$scratch scratch files left" >>"$T/out/check.failed"
# Everything the loops made they deleted again: only the administrator is left.
users=$("$NET" --database "$DB" --computer NA0 USER 2>&1 | grep -cE '^S[0-9]+X')
[ "$users" = 0 ] || echo "$users soak users left" >>"$T/out/check.failed"
failed=$(count '*.failed')

say "copies onto the shared file: $copies ($INSTANCES instances)"
say "keldar-net rounds: $rounds, commands: $netops, busy answers: $busy, retries: $retries"
say "failures: $failed, crashes: $crashes, scratch files left: $scratch"
if [ "$failed" -gt 0 ] || [ "$crashes" -gt 0 ] || [ "$busy" -gt 0 ] || [ "$copies" -eq 0 ] || [ "$rounds" -eq 0 ]; then
  for f in "$T"/out/*.failed "$T"/out/*.crash "$T"/out/*.busy; do
    [ -f "$f" ] && { echo "---- $(basename "$f")"; head -40 "$f"; }
  done
  say FAIL
  exit 1
fi
say PASS
