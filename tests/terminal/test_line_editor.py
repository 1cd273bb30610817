"""The console's line editor in tmux at 80x24: the first prompt, editing keys, history,
Tab completion, hidden input, Esc, continuation prompts and the ways out."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import Tmux, until  # noqa: E402

BANNER = "--== Zel 0.1.0 ==-- "


class LineEditor(unittest.TestCase):
    def setUp(self):
        self.t = Tmux()
        self.addCleanup(self.t.close)
        self.t.wait_cursor(3, 3)

    def enter(self, line, prompt_row=None):
        """Types a line and Enter; with prompt_row, waits for the next prompt there (keys typed
        before it is drawn would reach a terminal that echoes them itself)."""
        self.t.type(line)
        self.t.keys("Enter")
        if prompt_row is not None:
            self.t.wait_row(prompt_row, ">> ")
            self.t.wait_cursor(3, prompt_row)

    def test_first_line_and_history_recall(self):
        t = self.t
        self.enter("1 + 2")
        t.wait_cursor(3, 5)
        self.assertEqual([r.rstrip() for r in t.rows()[:6]],
                         [BANNER.rstrip(), "Type HELP for starting information.", "",
                          ">> 1 + 2", "== 3", ">>"])
        self.assertEqual(t.row(0), BANNER)
        self.assertEqual(t.row(5), ">> ")
        t.keys("Up")
        t.wait_row(5, ">> 1 + 2")
        t.wait_cursor(8, 5)
        t.keys("Home")
        t.wait_cursor(3, 5)
        t.keys("C-e")
        t.wait_cursor(8, 5)

    def test_key_scripts(self):
        # Each script edits a string literal; the line entered shows in the result.
        scripts = [
            ('"abc"', ["Left", "Left", "x"], '"abxc"'),
            ('"abc"', ["C-b", "C-b", "C-b", "C-f", "x"], '"abxc"'),
            ('"abc"', ["Home", "Right", "x"], '"xabc"'),
            ('"abc"', ["C-a", "C-f", "y", "End", "BSpace", '"'], '"yabc"'),
            ('"abcd"', ["Left", "Left", "BSpace"], '"abd"'),
            ('"abcd"', ["Left", "Left", "DC"], '"abc"'),
            ('"abcd"', ["Left", "Left", "Left", "C-d"], '"abd"'),
            ('"abcd"', ["C-a", "Right", "Right", "C-k", '"'], '"a"'),
            ('"ab"', ["C-d"], '"ab"'),  # at the end of a line: nothing
            ('"ab"', ["BSpace", "BSpace", "c", '"'], '"ac"'),
            ('"ab"', ["C-a", "BSpace", "End"], '"ab"'),  # at the start: nothing
        ]
        t = Tmux(80, 2 * len(scripts) + 4)  # no scrolling
        self.addCleanup(t.close)
        t.wait_cursor(3, 3)
        y = 3
        for line, keys, result in scripts:
            with self.subTest(line=line, keys=keys):
                t.type(line)
                for k in keys:
                    if len(k) == 1:
                        t.type(k)
                    else:
                        t.keys(k)
                t.keys("Enter")
                t.wait_row(y + 1, "== " + result)
                self.assertEqual(t.row(y).rstrip(), ">> " + result)
                y += 2
                t.wait_cursor(3, y)

    def test_history_browsing(self):
        t = self.t
        for n, y in (("1", 5), ("2", 7), ("3", 9)):
            self.enter(n, y)
        t.keys("Up")
        t.wait_row(9, ">> 3")
        t.keys("Up", "Up")
        t.wait_row(9, ">> 1")
        t.keys("Up")  # beyond the oldest: empty
        t.wait_row(9, ">> ")
        t.keys("Down")
        t.wait_row(9, ">> 1")
        t.keys("Down")
        t.wait_row(9, ">> 2")
        t.keys("C-n", "C-n")
        t.wait_row(9, ">> ")
        t.keys("Down")  # not browsing: empty
        t.wait_row(9, ">> ")
        t.keys("C-p")
        t.wait_row(9, ">> 3")

    def test_same_line_twice_is_kept_once(self):
        t = self.t
        for line, y in (("1", 5), ("1", 7), ("2", 9)):
            self.enter(line, y)
        t.keys("Up", "Up", "Up")
        t.wait_row(9, ">> ")  # only two entries: the third Up empties the line
        t.keys("Down")
        t.wait_row(9, ">> 1")

    def tab(self, text):
        """Types text on an emptied line, then Tab."""
        self.t.keys("C-a", "C-k")
        self.t.type(text)
        self.t.keys("Tab")

    def test_completion(self):
        t = self.t
        self.enter("zq-alpha: 1 zq-alps: 2", 5)
        self.assertEqual(t.row(4).rstrip(), "== 2")
        self.tab("zq")
        t.wait_row(6, ">> zq-alp")
        self.assertEqual(t.row(5), ">> zq-alpha zq-alps ")
        t.wait_cursor(9, 6)
        t.type("h")
        t.keys("Tab")  # one candidate: completed in place
        t.wait_row(6, ">> zq-alpha")
        t.wait_cursor(11, 6)
        t.keys("Tab")  # nothing to complete: a tab
        t.wait_cursor(15, 6)
        self.tab("append/on")
        t.wait_row(6, ">> append/only")
        t.keys("C-a", "C-k")
        self.enter("o: make object! [field-one: 1]  d: now", 8)
        self.tab("d/yea")
        t.wait_row(9, ">> d/year")
        self.assertEqual(t.row(8).rstrip(), ">> year yearday")
        self.tab("o/fi")
        t.wait_row(9, ">> o/field-one")
        t.keys("Enter")
        t.wait_row(10, "== 1")

    def test_file_completion(self):
        t = self.t
        os.mkdir(os.path.join(t.home, "sub"))
        for name in ("alpha.txt", "alps.txt", "beta"):
            open(os.path.join(t.home, "sub", name), "w").close()
        self.tab("print %sub/al")
        t.wait_row(4, ">> print %sub/alp")
        self.assertEqual(t.row(3).rstrip(), ">> alpha.txt alps.txt")
        self.tab("print %sub/b")
        t.wait_row(4, ">> print %sub/beta")
        self.tab("print %no-such/x")  # no candidates: a tab
        t.wait_cursor(3 + len("print %no-such/x") + 4, 4)

    def test_hidden_input(self):
        t = self.t
        self.enter('x: ask/hide "pw: "')
        t.wait_row(4, "pw: ")
        t.type("sec")
        t.keys("Tab")  # inserted, not completed
        t.type("ret")
        t.wait_row(4, "pw: *******")
        t.keys("Enter")
        t.wait_row(5, '== "sec^-ret"')
        t.wait_cursor(3, 6)
        t.keys("Up")  # the secret is not in the history
        t.wait_row(6, '>> x: ask/hide "pw: "')

    def test_escape_and_continuation(self):
        t = self.t
        t.type("abc")
        t.keys("Escape")
        t.wait_row(4, "(escape)")
        t.wait_row(5, ">> ")
        self.enter("[1 2")
        t.wait_row(6, "[    ")
        t.wait_cursor(5, 6)
        self.enter("3]")
        t.wait_row(7, "== [1 2")

    def test_prompt_colours_take_no_column_and_controls_show_as_pictures(self):
        t = self.t
        self.enter('insert system/console/history "^G^[b"', 5)
        self.enter('system/console/prompt: "^[[31m>>^[[0m "')
        t.wait_row(7, ">> ")
        t.wait_cursor(3, 7)
        t.keys("Up", "Up")  # the entry with a bell and an escape
        t.wait_row(7, ">> \u2407\u241bb")
        t.wait_cursor(6, 7)
        t.keys("Home")
        t.wait_cursor(3, 7)

    def test_prompt_of_two_lines(self):
        t = self.t
        self.enter('system/console/prompt: "top^/>> "')
        t.wait_row(5, "top")
        t.wait_row(6, ">> ")
        t.wait_cursor(3, 6)
        t.type("12")
        t.keys("Home")
        t.wait_cursor(3, 6)
        t.keys("Up")
        t.wait_row(6, '>> system/console/prompt: "top^/>> "')
        self.assertEqual(t.row(5).rstrip(), "top")

    def test_sequences_are_never_inserted(self):
        t = self.t
        t.type('a"')
        t.bytes(b"\x1b[1;5C\x1b[15~\x1bOH\x1b[<0;3;4M")  # Ctrl-Right, F5, Home, a mouse report
        t.type('"b')
        t.keys("Enter")
        t.wait_row(4, '== "ba"')
        t.wait_cursor(3, 5)
        t.type('"1')
        t.bytes(b"\x1bx")  # Esc with a printable key inserts it
        t.type('"')
        t.keys("Enter")
        t.wait_row(6, '== "1x"')


class WaysOut(unittest.TestCase):
    """Each way out leaves the terminal modes as they were."""

    def run_to_end(self, end, expected_status):
        t = Tmux()
        self.addCleanup(t.close)
        t.wait_cursor(3, 3)
        self.enter_history(t)
        t.type("1 + ")
        t.wait_cursor(7, 5)
        end(t)
        self.assertEqual(t.status(), expected_status)
        before, after = t.modes()
        self.assertEqual(before, after)
        return t

    def enter_history(self, t):
        t.type("2 * 3")
        t.keys("Enter")
        t.wait_row(4, "== 6")
        t.wait_cursor(3, 5)

    def test_ctrl_d_on_an_empty_line_quits_and_keeps_the_history(self):
        def end(t):
            t.keys("C-a", "C-k", "C-d")
        t = self.run_to_end(end, 0)
        self.assertIn('history: ["2 * 3"]', t.config())

    def test_quit(self):
        def end(t):
            t.keys("C-a", "C-k")
            t.type("quit")
            t.keys("Enter")
        self.run_to_end(end, 0)

    def test_ctrl_c(self):
        self.run_to_end(lambda t: t.keys("C-c"), 0)

    def test_sigterm(self):
        self.run_to_end(lambda t: os.kill(t.zel_pid(t.shell_pid()), signal.SIGTERM),
                        128 + signal.SIGTERM)

    def test_sigsegv(self):
        self.run_to_end(lambda t: os.kill(t.zel_pid(t.shell_pid()), signal.SIGSEGV), 1)


if __name__ == "__main__":
    unittest.main()
