#!/usr/bin/env bash
# Bytes the file panel sends to the terminal per keystroke, and what it
# costs while idle.  Runs the real binary under a pseudo-terminal of 80x25.
#   tests/e2e/measure_panel_bytes.sh [build/keldar]
set -eu
KELDAR=$(realpath "${1:-build/keldar}")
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
python3 - "$KELDAR" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time

keldar = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LINES="25", COLUMNS="80")
    os.execv(keldar, [keldar])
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

def quiet(gap=0.4, limit=10):
    """Reads until nothing has come for gap seconds."""
    end = time.time() + limit
    while time.time() < end:
        if drain(gap) == 0:
            return

def measure(key, settle=0.25, tries=5, before=None):
    """Fewest bytes over several tries (a clock tick may fall into one)."""
    best = None
    for _ in range(tries):
        if before:
            before()
        quiet(0.3)
        os.write(fd, key)
        n = drain(settle)
        best = n if best is None else min(best, n)
    return best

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
quiet(1.0)
start = drain(0)  # the start-up screen is already read

def to_top():
    os.write(fd, CTRL_HOME)
    quiet(0.2)

def to_bottom_row():
    os.write(fd, CTRL_HOME)
    quiet(0.2)
    os.write(fd, b"\x1b[F")  # End: the last row of the page
    quiet(0.2)

results = {}
results["Down within a page"] = measure(DOWN, before=to_top)
results["Down that scrolls"] = measure(DOWN, before=to_bottom_row)
results["Up that scrolls"] = measure(UP, before=lambda: (to_bottom_row(), os.write(fd, PGDN), quiet(0.2), os.write(fd, HOME), quiet(0.2)))
results["PgDn (page change)"] = measure(PGDN, before=to_top)
results["clock tick, 1 s idle"] = min(drain(1.0) for _ in range(3))

quiet(0.5)
ticks0, sw0 = stat(pid)
t0 = time.time()
idle_bytes = drain(10.0)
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
quiet(0.5, 3)
try:
    os.waitpid(pid, 0)
except ChildProcessError:
    pass
PY
