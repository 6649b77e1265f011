#!/usr/bin/env bash
# Bytes the file panel sends to the terminal per keystroke, and what it
# costs while idle.  Runs the real binary under a pseudo-terminal of 80x25.
#   tests/e2e/measure_panel_bytes.sh [build/keldar]
set -eu
KELDAR=$(realpath "${1:-build/keldar}")
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d "${TMPDIR:-/tmp}/keldar-bytes.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/data/SUBDIR" "$TMP/home"
# Names and sizes that differ from line to line, so that no line looks like
# its neighbour and the terminal's diffing gains nothing from the fixture.
words=(alpha budget cedar delta ember fjord gamma harbor indigo jasper kelvin lumen)
for i in $(seq 1 60); do
  w=${words[$((i % 12))]}
  name=$(printf '%s_%d%s.%s' "$w" $((i * 7919 % 997)) "$(printf '%*s' $((i % 9)) '' | tr ' ' x)" "$([ $((i % 3)) = 0 ] && echo doc || echo txt)")
  head -c $((i * 1371 % 50000)) /dev/zero >"$TMP/data/$name"
done

cd "$TMP/data"
HOME="$TMP/home" XDG_DATA_HOME="$TMP/home/.local/share" DPATH= \
PYTHONPATH="$HERE" PYTHONDONTWRITEBYTECODE=1 python3 - "$KELDAR" <<'PY'
import os, sys, time
from pty_bytes import start, drain, quiet, measure

pid, fd = start(sys.argv[1])

def stat(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return ticks, switches

DOWN, UP, HOME, PGDN, PGUP = b"\x1b[B", b"\x1b[A", b"\x1b[H", b"\x1b[6~", b"\x1b[5~"
CTRL_HOME = b"\x1b[1;5H"
quiet(fd, 1.0)
start = drain(fd, 0)  # the start-up screen is already read

def to_top():
    os.write(fd, CTRL_HOME)
    quiet(fd, 0.2)

def to_bottom_row():
    os.write(fd, CTRL_HOME)
    quiet(fd, 0.2)
    os.write(fd, b"\x1b[F")  # End: the last row of the page
    quiet(fd, 0.2)

results = {}
results["Down within a page"] = measure(fd, DOWN, before=to_top)
results["Down that scrolls"] = measure(fd, DOWN, before=to_bottom_row)
results["Up that scrolls"] = measure(fd, UP, before=lambda: (to_bottom_row(), os.write(fd, PGDN), quiet(fd, 0.2), os.write(fd, HOME), quiet(fd, 0.2)))
results["PgDn (page change)"] = measure(fd, PGDN, before=to_top)
results["clock tick, 1 s idle"] = min(drain(fd, 1.0) for _ in range(3))

quiet(fd, 0.5)
ticks0, sw0 = stat(pid)
t0 = time.time()
idle_bytes = drain(fd, 10.0)
ticks1, sw1 = stat(pid)
elapsed = time.time() - t0
hz = os.sysconf("SC_CLK_TCK")
cpu = (ticks1 - ticks0) / hz / elapsed * 100

for name, n in results.items():
    print(f"{name:28s} {n:6d} bytes")
print(f"{'idle 10 s: CPU':28s} {cpu:6.2f} % of one core")
print(f"{'idle 10 s: wake-ups':28s} {(sw1 - sw0) / elapsed:6.1f} per second (context switches, all threads)")
print(f"{'idle 10 s: bytes sent':28s} {idle_bytes:6d}")
os.write(fd, b"\x1bx")  # Alt-X
quiet(fd, 0.5, 3)
try:
    os.waitpid(pid, 0)
except ChildProcessError:
    pass
PY
