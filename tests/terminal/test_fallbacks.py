"""The editor where the terminal does not answer the cursor query (pexpect's pseudo-terminal):
it starts where the output left the cursor and edits as usual. And in tmux: a prompt after
`prin` starts behind the printed text; a stop and continue restores and retakes raw mode."""
import os
import signal
import sys
import unittest

import pexpect

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import DEADLINE, ZEL, Console, Tmux, stopped, under_shell, until  # noqa: E402


class NoCursorReport(unittest.TestCase):
    def test_editing_without_cursor_reports(self):
        c = Console()
        self.addCleanup(c.remove_home)
        child = pexpect.spawn(c.zel, env=c.env, cwd=c.home, dimensions=(24, 80),
                              timeout=DEADLINE)
        self.addCleanup(child.close, True)
        child.expect_exact("\x1b[6n")  # asked once, never answered
        child.expect_exact(">> ")
        child.send("1 + 2\x1b[D\x1b[D\x7f*\r")  # "1 * 2"
        child.expect_exact("== 2")
        child.send('prin "ab" x: input\r')
        child.expect_exact("ab")
        child.send("cd\x1b[Hz\r")  # Home: to the start of the input, behind "ab"
        child.expect_exact('== "zcd"')
        self.assertEqual(child.before.count(b"\x1b[6n"), 0)
        child.send("\x04")
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)


class InTmux(unittest.TestCase):
    def setUp(self):
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.t.wait_cursor(3, 3)

    def test_prompt_after_prin(self):
        t = self.t
        t.type('prin "abc" x: input')
        t.keys("Enter")
        t.wait_row(4, "abc")
        t.wait_editing()
        t.type("de")
        t.wait_row(4, "abcde")
        t.keys("Home")
        t.wait_cursor(3, 4)
        t.keys("Enter")
        t.wait_row(5, '== "de"')



class JobControl(unittest.TestCase):
    def test_stop_restores_the_modes_and_continue_goes_on_editing(self):
        t = under_shell(self, "stty -g > before; '%s'" % ZEL)
        t.wait_text(">> ")
        t.type("12")
        t.wait_text(">> 12")
        pid = t.zel_pid(t.shell_pid())
        os.kill(pid, signal.SIGTSTP)
        until(lambda: stopped(pid), "zel to stop")
        t.type("stty -g > during; fg")
        t.keys("Enter")
        t.type("3")
        t.keys("Enter")
        t.wait_text("== 123")
        with open(os.path.join(t.home, "before")) as b, open(os.path.join(t.home, "during")) as d:
            self.assertEqual(b.read(), d.read())


if __name__ == "__main__":
    unittest.main()
