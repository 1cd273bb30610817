"""Drivers for the console's terminal tests: zel in tmux on a private server, and zel on a
pseudo-terminal read by pyte. Every wait polls to a deadline; none sleeps blindly.

Each console runs in a fresh HOME (also APPDATA) and current folder, inside a small shell that
records the terminal modes (stty -g) before zel starts and after it ends, and zel's exit status.
"""
import os
import pty
import select
import shutil
import subprocess
import tempfile
import time

ZEL = os.environ.get("ZEL", "")
DEADLINE = float(os.environ.get("ZEL_TERMINAL_DEADLINE", "20"))
_serial = [0]


def until(predicate, what, describe=lambda: "", deadline=DEADLINE):
    """Polls predicate until it holds; fails with `what` and the description at the deadline."""
    end = time.monotonic() + deadline
    delay = 0.005
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for %s\n%s" % (what, describe()))
        time.sleep(delay)
        delay = min(delay * 2, 0.05)


class Console:
    """Common set-up: the home folder and the wrapper shell command."""

    def __init__(self, zel=None, env=None):
        self.zel = zel or ZEL
        self.home = tempfile.mkdtemp(prefix="zel-terminal-")
        self.env = {"HOME": self.home, "APPDATA": self.home, "TERM": "xterm-256color"}
        self.env.update(env or {})
        self.modes_before = os.path.join(self.home, "modes-before")
        self.modes_after = os.path.join(self.home, "modes-after")
        self.status_file = os.path.join(self.home, "status")

    def wrapper(self):
        """The path of a shell script that runs zel between two records of the modes."""
        path = os.path.join(self.home, "run-zel.sh")
        with open(path, "w") as f:
            f.write("stty -g > '%s'\n'%s'\necho $? > '%s.new'\nstty -g > '%s'\nmv '%s.new' '%s'\n"
                    % (self.modes_before, self.zel, self.status_file, self.modes_after,
                       self.status_file, self.status_file))
        return path

    def status(self):
        """zel's exit status, once the wrapper recorded it."""
        until(lambda: os.path.exists(self.status_file), "zel to end")
        with open(self.status_file) as f:
            return int(f.read())

    def modes(self):
        with open(self.modes_before) as b, open(self.modes_after) as a:
            return b.read().strip(), a.read().strip()

    def zel_pid(self, shell_pid):
        """The pid of zel, the wrapper shell's child."""
        path = "/proc/%d/task/%d/children" % (shell_pid, shell_pid)

        def child():
            try:
                with open(path) as f:
                    pids = f.read().split()
                return int(pids[0]) if pids else None
            except OSError:
                return None
        return until(child, "zel to start")

    def config(self):
        with open(os.path.join(self.home, ".zel", "Zel-Console", "console-cfg.zel")) as f:
            return f.read()

    def remove_home(self):
        shutil.rmtree(self.home, ignore_errors=True)


class Tmux(Console):
    """zel in a detached tmux session of its own server (-L), columns x rows."""

    def __init__(self, columns=80, rows=24, zel=None, env=None, command=None):
        super().__init__(zel, env)
        _serial[0] += 1
        self.socket = "zel-test-%d-%d" % (os.getpid(), _serial[0])
        conf = os.path.join(self.home, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n")
        variables = " ".join("%s='%s'" % kv for kv in self.env.items())
        self.tmux("-f", conf, "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "-c", self.home, "env %s %s" % (variables, command or "sh '%s'" % self.wrapper()))

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        self.remove_home()

    # Keys.
    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def keys(self, *names):
        self.tmux("send-keys", *names)

    def bytes(self, data):
        self.tmux("send-keys", "-H", *["%02x" % b for b in data])

    # The screen.
    def rows(self):
        return self.tmux("capture-pane", "-pN").split("\n")[:-1]

    def row(self, y):
        return self.rows()[y]

    def cursor(self):
        x, y = self.tmux("display", "-p", "#{cursor_x},#{cursor_y}").strip().split(",")
        return int(x), int(y)

    def screen(self):
        return "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(self.rows())) + \
            "\ncursor %d,%d" % self.cursor()

    def wait_row(self, y, text):
        """Waits until row y reads text (trailing blanks aside)."""
        return until(lambda: self.row(y).rstrip() == text.rstrip(),
                     "row %d to read %r" % (y, text), self.screen)

    def wait_cursor(self, x, y):
        return until(lambda: self.cursor() == (x, y), "cursor at %d,%d" % (x, y), self.screen)

    def wait_text(self, text):
        return until(lambda: any(text in r for r in self.rows()), "%r on screen" % text,
                     self.screen)

    def wait_editing(self):
        """Waits until the terminal is in raw mode: keys typed before that would be echoed by
        the terminal itself (type-ahead while zel evaluates, in canonical mode)."""
        tty = self.tmux("display", "-p", "#{pane_tty}").strip()

        def raw():
            modes = subprocess.run(["stty", "-F", tty, "-a"], stdout=subprocess.PIPE,
                                   text=True).stdout
            return "-icanon" in modes.split()
        return until(raw, "raw mode", self.screen)

    def shell_pid(self):
        return int(self.tmux("display", "-p", "#{pane_pid}").strip())

    def resize(self, columns, rows):
        self.tmux("resize-window", "-x", str(columns), "-y", str(rows))


def under_shell(test, line):
    """A tmux session of an interactive shell (prompt "$ "), closed with the test, given a line."""
    t = Tmux(env={"PS1": "$ "}, command="sh -i")
    test.addCleanup(t.close)
    t.wait_text("$ ")
    t.type(line)
    t.keys("Enter")
    return t


def stopped(pid):
    """Whether the process is stopped (job control)."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().split()[2] == "T"


class Pyte(Console):
    """zel on a pseudo-terminal whose output a pyte screen draws; pyte answers the cursor
    query through write_process_input, as a terminal does."""

    def __init__(self, columns=80, rows=24, zel=None, env=None):
        import pyte
        super().__init__(zel, env)
        self.screen_ = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen_)
        self.screen_.write_process_input = self.answer
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            import fcntl
            import struct
            import termios
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.chdir(self.home)
            env = dict(os.environ)
            env.update(self.env)
            os.execve("/bin/sh", ["sh", self.wrapper()], env)

    def answer(self, data):
        os.write(self.fd, data.encode())

    def pump(self):
        while select.select([self.fd], [], [], 0)[0]:
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            if not data:
                return
            self.stream.feed(data)

    def type(self, text):
        os.write(self.fd, text.encode())

    def rows(self):
        self.pump()
        return list(self.screen_.display)

    def cursor(self):
        self.pump()
        return self.screen_.cursor.x, self.screen_.cursor.y

    def screen(self):
        return "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(self.rows())) + \
            "\ncursor %d,%d" % self.cursor()

    def wait_row(self, y, text):
        return until(lambda: self.rows()[y].rstrip() == text.rstrip(),
                     "row %d to read %r" % (y, text), self.screen)

    def wait_cursor(self, x, y):
        return until(lambda: self.cursor() == (x, y), "cursor at %d,%d" % (x, y), self.screen)

    def close(self):
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)
        self.remove_home()
