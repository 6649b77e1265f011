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
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$BIN" ] || { echo "no list_window_bytes at $BIN" >&2; exit 1; }
TMP=$(mktemp -d "${TMPDIR:-/tmp}/keldar-lwbytes.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
cd "$TMP"
HOME="$TMP" DPATH= PYTHONPATH="$HERE/../tests/e2e" PYTHONDONTWRITEBYTECODE=1 python3 - "$BIN" <<'PY'
import os, signal, statistics, sys, time
from pty_bytes import start, drain, quiet, measure

pid, fd = start(sys.argv[1])

def key(k, settle=0.25):
    os.write(fd, k)
    return drain(fd, settle)

DOWN, PGDN, END = b"\x1b[B", b"\x1b[6~", b"\x1b[F"
CTRL_HOME = b"\x1b[1;5H"

first = quiet(fd, 1.0, 20)

def to_top():
    os.write(fd, CTRL_HOME)
    quiet(fd, 0.2)

def to_last_row():
    to_top()
    os.write(fd, END)  # End: the bar to the page's last row
    quiet(fd, 0.2)

results = {}
results["Down within a page"] = measure(fd, DOWN, to_top)
results["Down that scrolls"] = measure(fd, DOWN, to_last_row)
results["PgDn (page change)"] = measure(fd, PGDN, to_top)
to_top()
quiet(fd, 0.3)
run = []
for _ in range(30):
    quiet(fd, 0.15)
    run.append(key(PGDN, 0.2))
results["clock tick, 1 s idle"] = min(drain(fd, 1.0) for _ in range(3))

print(f"{'first drawing (all bytes)':28s} {first:6d} bytes")
for name, n in results.items():
    print(f"{name:28s} {n:6d} bytes")
print(f"{'30 PgDn in a row':28s} min {min(run)}, median {int(statistics.median(run))}, max {max(run)} bytes")

os.write(fd, b"\x1b")  # Esc ends the list
quiet(fd, 0.5, 3)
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
        quiet(fd, 0.5, 3)
    else:
        os.kill(pid, sig)
        os.waitpid(pid, 0)
PY
