# Helpers for the tmux end-to-end tests.  Source it; $1 of the test is the
# keldar binary.
set -eu

KELDAR=$(realpath "$1")
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/keldar-e2e.XXXXXX")
SOCKET="$E2E_TMP/tmux.sock"
SESSION=keldar
KEEPER=e2e-keeper
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/home/.local/share"
mkdir -p "$HOME"

tm() { tmux -S "$SOCKET" "$@"; }

cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tm capture-pane -p -t "$SESSION" >&2 2>/dev/null || true
  exit 1
}

# start_keldar DIR [ARGS...]: runs keldar in DIR in an 80x25 pane; when it
# ends the pane prints its exit code and stays open.  E2E_ROWS and E2E_TERM
# change the pane's rows and the TERM keldar is given (E2E_TERM=unset: none);
# E2E_PREFIX goes before the command (another user, for example).
start_keldar() {
  local dir=$1; shift
  local term="TERM=${E2E_TERM:-xterm-256color}"
  [ "${E2E_TERM:-}" = unset ] && term="-u TERM"
  printf '%s\n' "$KELDAR $*" >"$E2E_TMP/cmd"
  # A session of its own keeps the tmux server up between runs: a test that
  # kills the program's session and starts the next one would otherwise
  # meet a server still on its way out.
  tm has-session -t "=$KEEPER" 2>/dev/null || tm -f /dev/null new-session -d -s "$KEEPER" "sleep 86400"
  tm new-session -d -s "$SESSION" -x 80 -y "${E2E_ROWS:-25}" -c "$dir" \
    "${E2E_PREFIX:-} env $term LANG=C.UTF-8 LC_ALL=C.UTF-8 DPATH= PATH=/usr/bin:/bin $KELDAR $*; echo KELDAR-EXIT:\$?; sleep 30"
  tm set-option -t "$SESSION" remain-on-exit on >/dev/null
}

screen() { tm capture-pane -p -t "$SESSION"; }

# wait_for TEXT [SECONDS]: waits until the screen shows TEXT.
wait_for() {
  local text=$1 limit=${2:-10} i=0
  while [ "$i" -lt $((limit * 10)) ]; do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1; i=$((i + 1))
  done
  fail "screen never showed: $text"
}

# wait_gone TEXT [SECONDS]
wait_gone() {
  local text=$1 limit=${2:-10} i=0
  while [ "$i" -lt $((limit * 10)) ]; do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1; i=$((i + 1))
  done
  fail "screen kept showing: $text"
}

keys() { tm send-keys -t "$SESSION" "$@"; }

# type_text TEXT: types TEXT in pieces the key ring of 31 keys can hold.
type_text() {
  local text=$1
  while [ -n "$text" ]; do
    keys -l "${text:0:10}"
    text=${text:10}
    sleep 0.15
  done
}

pane_flag() { tm display-message -p -t "$SESSION" "#{$1}"; }

# The terminal is as the program found it: main screen, no mouse reporting,
# cursor visible, and the exit code printed by the pane.
assert_restored() {
  local code=${1:-0}
  wait_for "KELDAR-EXIT:$code" 10
  [ "$(pane_flag alternate_on)" = 0 ] || fail "alternate screen still on"
  [ "$(pane_flag mouse_any_flag)" = 0 ] || fail "mouse reporting still on"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "cursor still hidden"
}

# On a Users list: A, then the Add User Account dialog filled with the
# user ID, a comment and the password twice; waits until the comment is
# listed.
add_user_on_screen() {
  keys a
  wait_for "Add User Account"
  keys -l "$1"
  keys Tab Tab
  keys -l "$2"
  keys Tab
  keys -l "$3"
  keys Tab
  keys -l "$3"
  keys Enter
  wait_gone "Add User Account"
  wait_for "$2"
}

# Opens the LOGON box with LM Logon ticked; the cursor is left in UserId.
open_lm_logon() {
  keys M-n
  keys l
  wait_for "LM Logon"
  keys Up
  keys -l X
  keys Down
}
