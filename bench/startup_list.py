"""Time from start to the first full screen of the file panel, against ls -1.

    python3 bench/startup_list.py KELDAR[,KELDAR...] DIR RUNS

The program starts in DIR under a pseudo-terminal of 80x25 (HOME a fresh
directory, DPATH empty, PATH as given) and counts as shown once every name
of the first page has arrived; it is then killed.  `ls -1 DIR` runs to the
end with its output to /dev/null.  Each round runs ls and every program
given once, the order turning from round to round; the load average is
printed before and after.
"""
import fcntl, os, pty, re, select, signal, statistics, struct, subprocess, sys, tempfile, termios, time

# Rows of names on the first page of an 80x25 screen below "..".
PAGE_NAMES = 17


class Screen:
    """Just enough of a terminal to read the text of an 80x25 screen as the
    curses library draws it: cursor moves, erases, repeats; colours ignored."""
    CSI = re.compile(rb"\x1b\[([0-9;?]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78M]|\x1b\][^\x07]*\x07")

    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.r = self.c = 0
        self.last = " "
        self.pending = b""

    def put(self, ch):
        if self.c >= self.cols:
            self.c = 0
            self.r = min(self.r + 1, self.rows - 1)
        self.cells[self.r][self.c] = ch
        self.last = ch
        self.c += 1

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        pos = 0
        while pos < len(data):
            b = data[pos]
            if b == 0x1B:
                m = self.CSI.match(data, pos)
                if not m:
                    if len(data) - pos < 32:
                        self.pending = data[pos:]
                        return
                    pos += 1
                    continue
                pos = m.end()
                if m.group(2) is not None:
                    self.csi(m.group(1).decode(), m.group(2).decode())
            elif b == 0x0D:
                self.c, pos = 0, pos + 1
            elif b == 0x0A:
                self.r, pos = min(self.r + 1, self.rows - 1), pos + 1
            elif b == 0x08:
                self.c, pos = max(0, self.c - 1), pos + 1
            elif b < 0x20:
                pos += 1
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if pos + n > len(data):
                    self.pending = data[pos:]
                    return
                self.put(data[pos:pos + n].decode("utf-8", "replace"))
                pos += n

    def csi(self, params, op):
        args = [int(x) if x.isdigit() else 0 for x in params.lstrip("?").split(";")] if params else []
        a = lambda i, d=1: args[i] if len(args) > i and args[i] else d
        if op in "Hf":
            self.r, self.c = min(a(0) - 1, self.rows - 1), min(a(1) - 1, self.cols - 1)
        elif op == "d":
            self.r = min(a(0) - 1, self.rows - 1)
        elif op == "G":
            self.c = min(a(0) - 1, self.cols - 1)
        elif op == "C":
            self.c = min(self.c + a(0), self.cols - 1)
        elif op == "D":
            self.c = max(self.c - a(0), 0)
        elif op == "A":
            self.r = max(self.r - a(0), 0)
        elif op == "B":
            self.r = min(self.r + a(0), self.rows - 1)
        elif op == "b":
            for _ in range(a(0)):
                self.put(self.last)
        elif op == "X":
            for i in range(self.c, min(self.cols, self.c + a(0))):
                self.cells[self.r][i] = " "
        elif op == "K":
            mode = a(0, 0)
            span = range(self.c, self.cols) if mode == 0 else range(0, self.c + 1) if mode == 1 else range(self.cols)
            for i in span:
                self.cells[self.r][i] = " "
        elif op == "J":
            mode = a(0, 0)
            if mode == 0:
                self.csi("0", "K")
                rows = range(self.r + 1, self.rows)
            else:
                rows = range(self.rows)
            for r in rows:
                self.cells[r] = [" "] * self.cols

    def text(self):
        return ["".join(row) for row in self.cells]


def first_page(directory):
    names = sorted(os.listdir(directory), key=lambda n: n.upper().encode())
    # Names as the panel shows them: at most the column width.
    return names[:PAGE_NAMES]


def time_program(binary, directory, home, marks):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LINES="25",
               COLUMNS="80", HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"), DPATH="")
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.execve(binary, [binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    screen = Screen()
    waiting = True
    deadline = start + 30
    try:
        while waiting and time.perf_counter() < deadline:
            r, _, _ = select.select([fd], [], [], 1)
            if not r:
                continue
            try:
                chunk = os.read(fd, 1 << 16)
            except OSError:
                break
            screen.feed(chunk)
            rows = screen.text()
            # Every name of the first page on its own row, in order, below "..".
            waiting = not all(name in rows[4 + i] for i, name in enumerate(marks))
        elapsed = time.perf_counter() - start
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
    if waiting:
        raise SystemExit("startup_list: the first page never showed:\n" + "\n".join(screen.text()))
    return elapsed


def time_ls(directory):
    start = time.perf_counter()
    subprocess.run(["ls", "-1", directory], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    binaries = [os.path.realpath(b) for b in sys.argv[1].split(",")]
    directory, runs = os.path.realpath(sys.argv[2]), int(sys.argv[3])
    marks = first_page(directory)
    print(f"load average before: {os.getloadavg()}")
    times = {b: [] for b in binaries}
    ls = []
    with tempfile.TemporaryDirectory() as home:
        for _ in range(2):  # warm-up, also fills the cache
            time_ls(directory)
            for b in binaries:
                time_program(b, directory, home, marks)
        for i in range(runs):
            # ls and each program once a round, the order turning each round.
            order = [None] + binaries
            k = i % len(order)
            for b in order[k:] + order[:k]:
                if b is None:
                    ls.append(time_ls(directory))
                else:
                    times[b].append(time_program(b, directory, home, marks))
    print(f"load average after: {os.getloadavg()}")
    ms = sorted(x * 1000 for x in ls)
    print(f"{'ls -1':40} median {statistics.median(ms):7.1f} ms   min {ms[0]:7.1f}   max {ms[-1]:7.1f}")
    for b in binaries:
        t = times[b]
        ms = sorted(x * 1000 for x in t)
        ratios = sorted(o / l for o, l in zip(t, ls))
        print(f"{b[-40:]:40} median {statistics.median(ms):7.1f} ms   min {ms[0]:7.1f}   max {ms[-1]:7.1f}   "
              f"ratio of medians {statistics.median(t) / statistics.median(ls):.2f}, "
              f"pairwise median {statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
