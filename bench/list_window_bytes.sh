#!/usr/bin/env bash
# Bytes the list window sends to the terminal per key on the 16,000-row
# demonstration list: runs bench/list_window_bytes under a pseudo-terminal
# of 80x25 and counts what arrives after each key once the first drawing
# has settled (the fewest over several tries, so that a clock tick does
# not count; the clock redraws row 0 every second).
#   bench/list_window_bytes.sh [BUILD_DIR | path/to/list_window_bytes]
set -eu
target=${1:-build}
if [ -d "$target" ]; then target="$target/bench/list_window_bytes"; fi
BIN=$(realpath "$target")
[ -x "$BIN" ] || { echo "no list_window_bytes at $BIN" >&2; exit 1; }
TMP=$(mktemp -d "${TMPDIR:-/tmp}/keldar-lwbytes.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
cd "$TMP"
HOME="$TMP" DPATH= python3 - "$BIN" <<'PY'
import fcntl, os, pty, select, signal, statistics, struct, sys, termios, time

binary = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LINES="25", COLUMNS="80")
    os.execv(binary, [binary])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

def drain(seconds):
    """Bytes that arrive within the given time."""
    end = time.time() + seconds
    n = 0
    while True:
        left = end - time.time()
        if left <= 0:
            return n
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                n += len(os.read(fd, 65536))
            except OSError:
                return n

def quiet(gap=0.3, limit=10):
    """Reads until nothing has come for gap seconds; the bytes read."""
    end = time.time() + limit
    total = 0
    while time.time() < end:
        n = drain(gap)
        total += n
        if n == 0:
            break
    return total

def key(k, settle=0.25):
    os.write(fd, k)
    return drain(settle)

def measure(k, before, tries=5):
    """Fewest bytes over several tries."""
    best = None
    for _ in range(tries):
        before()
        quiet(0.3)
        n = key(k)
        best = n if best is None else min(best, n)
    return best

DOWN, PGDN, END = b"\x1b[B", b"\x1b[6~", b"\x1b[F"
CTRL_HOME = b"\x1b[1;5H"

first = quiet(1.0, 20)

def to_top():
    os.write(fd, CTRL_HOME)
    quiet(0.2)

def to_last_row():
    to_top()
    os.write(fd, END)  # End: the bar to the page's last row
    quiet(0.2)

results = {}
results["Down within a page"] = measure(DOWN, to_top)
results["Down that scrolls"] = measure(DOWN, to_last_row)
results["PgDn (page change)"] = measure(PGDN, to_top)
to_top()
quiet(0.3)
run = []
for _ in range(30):
    quiet(0.15)
    run.append(key(PGDN, 0.2))
results["clock tick, 1 s idle"] = min(drain(1.0) for _ in range(3))

print(f"{'first drawing (all bytes)':28s} {first:6d} bytes")
for name, n in results.items():
    print(f"{name:28s} {n:6d} bytes")
print(f"{'30 PgDn in a row':28s} min {min(run)}, median {int(statistics.median(run))}, max {max(run)} bytes")

os.write(fd, b"\x1b")  # Esc ends the list
quiet(0.5, 3)
done = False
for sig in (None, signal.SIGTERM):
    for _ in range(30):
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            done = True
            break
        time.sleep(0.1)
    if done:
        break
    if sig is None:
        os.write(fd, b"\x1bx")  # Alt-X
        quiet(0.5, 3)
    else:
        os.kill(pid, sig)
        os.waitpid(pid, 0)
PY
