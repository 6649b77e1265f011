"""Bytes a full-screen program sends to an 80x25 pseudo-terminal.

Used by tests/e2e/measure_panel_bytes.sh and bench/list_window_bytes.sh:
start the program, then count what arrives after each key once the screen
has settled (the fewest over several tries, so that a clock tick that
falls into one does not count).
"""
import fcntl, os, pty, select, struct, termios, time


def start(binary):
    """Runs binary under a fresh pseudo-terminal of 80x25; (pid, fd)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LINES="25", COLUMNS="80")
        os.execv(binary, [binary])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def drain(fd, seconds):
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


def quiet(fd, gap=0.3, limit=10):
    """Reads until nothing has come for gap seconds; the bytes read."""
    end = time.time() + limit
    total = 0
    while time.time() < end:
        n = drain(fd, gap)
        total += n
        if n == 0:
            break
    return total


def measure(fd, key, before=None, settle=0.25, tries=5):
    """Fewest bytes that one key brings over several tries."""
    best = None
    for _ in range(tries):
        if before:
            before()
        quiet(fd, 0.3)
        os.write(fd, key)
        n = drain(fd, settle)
        best = n if best is None else min(best, n)
    return best
