"""Text-UI mode on real terminals: the test harness enters it with mouse reporting, the
alternate screen and a hidden cursor, and ends by each way out (the end of the loop, exit, the
runtime-error report, a fault, each terminating signal, a stop and continue). Afterwards tmux
must show the cursor, no mouse mode and the main screen, and `stty -g` must read as before.
The exact bytes written, on a pseudo-terminal and into a pipe; the decoded input of real keys
and mouse reports; and zel itself, which writes no escape sequence when it only runs a script."""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

import pexpect

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import DEADLINE, Console, Tmux, stopped, under_shell, until  # noqa: E402

HARNESS = os.environ.get("ZEL_HARNESS", "")
FLAGS = "#{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on}"
IN_TEXT_UI = "0 1 1 1"
RESTORED = "1 0 0 0"



def harness_in_tmux(ending, **tmux_options):
    """tmux running the harness in text-UI mode between two records of `stty -g`; the pane
    stays alive after it (a dead pane's flags are tmux's own)."""
    home = tempfile.mkdtemp(prefix="zel-text-ui-")
    script = os.path.join(home, "run.sh")
    with open(script, "w") as f:
        f.write("stty -g > before\n'%s' text-ui %s\necho $? > status.new\nstty -g > after\n"
                "mv status.new status\nexec sleep 600\n" % (HARNESS, ending))
    t = Tmux(command="sh '%s'" % script, **tmux_options)
    t.scratch = home
    return t


class Endings(unittest.TestCase):
    def run_ending(self, ending, end=None):
        t = harness_in_tmux(ending)
        self.addCleanup(t.close)
        t.wait_text("ready")
        flags = lambda: t.tmux("display", "-p", FLAGS).strip()  # noqa: E731
        self.assertEqual(flags(), IN_TEXT_UI)
        if end:
            end(t.zel_pid(t.shell_pid()))
        else:
            t.type("x")
        status = os.path.join(t.home, "status")
        until(lambda: os.path.exists(status), "the harness to end", t.screen)
        until(lambda: flags() == RESTORED, "the modes restored", lambda: flags())
        with open(os.path.join(t.home, "before")) as b, open(os.path.join(t.home, "after")) as a:
            self.assertEqual(b.read(), a.read())

    def test_end_of_loop_exit_error_and_fault(self):
        for ending in ("leave", "exit", "error", "fault"):
            with self.subTest(ending):
                self.run_ending(ending)

    def test_signals(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                    signal.SIGSEGV):
            with self.subTest(sig.name):
                self.run_ending("wait", lambda pid, s=sig: os.kill(pid, s))

    def test_stop_leaves_and_continue_enters_again(self):
        t = under_shell(self, "stty -g > before; '%s' text-ui wait" % HARNESS)
        flags = lambda: t.tmux("display", "-p", FLAGS).strip()  # noqa: E731
        until(lambda: flags() == IN_TEXT_UI, "text-UI mode", flags)
        pid = t.zel_pid(t.shell_pid())
        os.kill(pid, signal.SIGTSTP)
        until(lambda: stopped(pid), "a stop")
        until(lambda: flags() == RESTORED, "the modes restored", flags)
        t.type("stty -g > during; fg")
        t.keys("Enter")
        until(lambda: flags() == IN_TEXT_UI, "text-UI mode again", flags)
        os.kill(pid, signal.SIGTERM)
        until(lambda: flags() == RESTORED, "the modes restored", flags)
        t.type("stty -g > after")
        t.keys("Enter")
        after = os.path.join(t.home, "after")
        until(lambda: os.path.exists(after) and os.path.getsize(after) > 0, "stty")
        with open(os.path.join(t.home, "before")) as b:
            before = b.read()
        for name in ("during", "after"):
            with open(os.path.join(t.home, name)) as f:
                self.assertEqual(before, f.read(), name)


class Bytes(unittest.TestCase):
    def output_on_pty(self, ending):
        child = pexpect.spawn(HARNESS, ["text-ui", ending], dimensions=(24, 80),
                              timeout=DEADLINE)
        self.addCleanup(child.close, True)
        head = b""
        if ending == "leave":  # it ends once a key comes
            child.expect_exact("ready")
            head = child.before + child.after
            child.send("x")
        child.expect(pexpect.EOF)
        return head + child.before

    def test_full_screen_modes_set_and_undone(self):
        self.assertEqual(self.output_on_pty("leave"),
                         b"\x1b[?1000h\x1b[?1003h\x1b[?1015h\x1b[?1006h\x1b[?1049h\x1b[2J"
                         b"\x1b[?25lready\r\n"
                         b"\x1b[?1000l\x1b[?1003l\x1b[?1015l\x1b[?1006l\x1b[?1049l\x1b[?25h")

    def test_inline_display_sequences(self):
        self.assertEqual(self.output_on_pty("inline"),
                         b"\x1b[6n\x1b[?2004h\x1b[?2004l\x1b[3B\x1b[?25l\x1b[?25hready\r\n")

    def test_a_print_asks_where_the_display_goes_next(self):
        self.assertEqual(self.output_on_pty("print"),
                         b"\x1b[6nprinted\r\n\x1b[6nready\r\n")

    def test_nothing_without_two_terminals(self):
        piped = subprocess.run([HARNESS, "text-ui", "leave"], stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, timeout=DEADLINE)
        self.assertEqual(piped.stdout, b"")
        # Standard output a terminal, standard input not: still nothing.
        child = pexpect.spawn("sh", ["-c", "'%s' text-ui leave < /dev/null" % HARNESS],
                              timeout=DEADLINE)
        self.addCleanup(child.close, True)
        child.expect(pexpect.EOF)
        self.assertEqual(child.before, b"")


class Keys(unittest.TestCase):
    EXPECTED = ["key 0 -20", "key 0 -25", "key 0 -24", "key 0 -35", "key 127 0", "key 13 0",
                "key 27 0", "button 1 9,4", "over 10,4 down", "button 2 10,4", "wheel -1 1,2",
                "key 0 -25", "key 0 -22"]

    def test_keys_and_mouse_from_a_real_terminal(self):
        t = harness_in_tmux("keys")
        self.addCleanup(t.close)

        def lines():
            rows = [r.rstrip() for r in t.rows() if r.strip()]
            return rows[rows.index("ready") + 1:]
        t.wait_text("ready")
        t.keys("Up", "Home", "End", "F5", "BSpace", "Enter", "Escape")
        # Only once the escape's wait is over: a byte right behind it would join it.
        until(lambda: len(lines()) >= 7, "the Esc key", t.screen)
        t.bytes(b"\x1b[<0;10;5M\x1b[<0;11;5M\x1b[<0;11;5m\x1b[<65;2;3M\x1bOH")
        t.bytes(b"\x1b]11;rgb:0000/0000/0000\x07\x1b[1;5A\x1b[2~\x1b[C")

        def lines():
            rows = [r.rstrip() for r in t.rows() if r.strip()]
            return rows[rows.index("ready") + 1:]
        until(lambda: len(lines()) >= len(self.EXPECTED), "every event", t.screen)
        self.assertEqual(lines(), self.EXPECTED)
        t.resize(100, 30)
        t.wait_text("resize 100x30")
        t.type("q")
        until(lambda: os.path.exists(os.path.join(t.home, "status")), "the harness to end",
              t.screen)


class ZelWritesNoEscapes(unittest.TestCase):
    SCRIPT = 'Zel []\nprint "one"\nprint [2 + 3 "four"]\nprin "end"\n'
    GOLDEN = "one\n5 four\nend"

    def test_script_output_in_a_pane_and_redirected(self):
        c = Console()
        self.addCleanup(c.remove_home)
        script = os.path.join(c.home, "script.zel")
        with open(script, "w") as f:
            f.write(self.SCRIPT)
        child = pexpect.spawn(c.zel, ["script.zel"], env=c.env, cwd=c.home,
                              dimensions=(24, 80), timeout=DEADLINE)
        self.addCleanup(child.close, True)
        child.expect(pexpect.EOF)
        # The console titles the terminal's window; nothing else but the script's output.
        self.assertEqual(child.before, b"\x1b]0;Zel Console\x07" +
                         self.GOLDEN.replace("\n", "\r\n").encode())
        t = Tmux(command="sh -c \"'%s' '%s'; '%s' '%s' > out.txt; echo done; exec sleep 600\""
                 % (c.zel, script, c.zel, script))
        self.addCleanup(t.close)
        t.wait_text("done")
        self.assertEqual([r.rstrip() for r in t.rows()][:3], ["one", "5 four", "enddone"])
        with open(os.path.join(t.home, "out.txt"), "rb") as f:
            self.assertEqual(f.read(), self.GOLDEN.encode())


class ViewScriptsOnATerminal(unittest.TestCase):
    def test_the_screen_face_has_the_terminal_size(self):
        c = Console()
        self.addCleanup(c.remove_home)
        script = os.path.join(c.home, "size.zel")
        with open(script, "w") as f:
            f.write("Zel []\nprint system/view/screens/1/size\n")
        child = pexpect.spawn(c.zel, [script], env=c.env, dimensions=(30, 100),
                              timeout=DEADLINE)
        self.addCleanup(child.close, True)
        child.expect(pexpect.EOF)
        self.assertTrue(child.before.endswith(b"\x07100x30\r\n"), child.before)

    def test_view_script_tests_pass_on_a_pseudo_terminal(self):
        """The text UI's script tests (run piped by the script suite) also on a terminal."""
        c = Console()
        self.addCleanup(c.remove_home)
        tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zel")
        child = pexpect.spawn(c.zel, ["run-tests.zel", os.path.join(os.path.abspath(tests),
                                                                   "view") + "/"],
                              env=c.env, cwd=tests, dimensions=(24, 80), timeout=DEADLINE)
        self.addCleanup(child.close, True)
        child.expect(pexpect.EOF)
        self.assertRegex(child.before.decode(), r"(^|\n|\x07)[1-9][0-9]* passed, 0 failed\r\n$")


if __name__ == "__main__":
    unittest.main()
