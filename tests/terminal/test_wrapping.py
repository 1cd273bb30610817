"""Lines wider than the terminal: at 20 columns tmux and pyte (which answers the cursor query
itself) show the same rows and cursor, as the editor computes them: wrapping, a wide character
that would start in the last column, a line that fills its row exactly, the cursor after Home,
End, Left and Right; and a resize reaching system/console/size."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import Pyte, Tmux  # noqa: E402

KEYS = {"Left": "\x1b[D", "Right": "\x1b[C", "Home": "\x1b[H", "End": "\x1b[F",
        "Enter": "\r", "BSpace": "\x7f"}


def press(t, step):
    if step in KEYS:
        if isinstance(t, Tmux):
            t.keys(step)
        else:
            t.type(KEYS[step])
    else:
        t.type(step)


class Wrapping(unittest.TestCase):
    def consoles(self):
        both = [Tmux(20, 12), Pyte(20, 12)]
        for t in both:
            self.addCleanup(t.close)
        return both

    def check(self, steps):
        """Runs the steps on both terminals; each checkpoint (row list, cursor) must read the
        same on both and as expected."""
        for t in self.consoles():
            with self.subTest(terminal=type(t).__name__):
                t.wait_cursor(3, 4)  # the banner wraps at 20 columns
                for step in steps:
                    if isinstance(step, tuple):
                        rows, cursor = step
                        for y, text in rows.items():
                            t.wait_row(y, text)
                        t.wait_cursor(*cursor)
                    else:
                        press(t, step)

    def test_wrapping_and_cursor_moves(self):
        line = '"abcdefghijklmnopqrstuvwxyz"'  # 3 + 28 columns: two rows
        self.check([
            line,
            ({4: '>> "abcdefghijklmnop', 5: 'qrstuvwxyz"'}, (11, 5)),
            "Home", ({}, (3, 4)),
            "End", ({}, (11, 5)),
            *["Left"] * 12, ({}, (19, 4)),
            "Right", ({}, (0, 5)),
            "X", ({4: '>> "abcdefghijklmnop', 5: 'Xqrstuvwxyz"'}, (1, 5)),
            "Enter", ({6: '== "abcdefghijkl...'}, (3, 7)),
        ])

    def test_wide_character_at_the_last_column(self):
        self.check([
            '"' + "a" * 15 + "中",  # 中 would start in column 19
            ({4: '>> "aaaaaaaaaaaaaaa', 5: "中"}, (2, 5)),
            "Left", ({}, (0, 5)),  # on the wide character: at its row's start
            "Left", ({}, (18, 4)),
            "End", '"', "Enter", ({6: '== "aaaaaaaaaaaa...'}, (3, 7)),
        ])

    def test_full_row_puts_the_cursor_below(self):
        self.check([
            '"' + "b" * 16,  # 3 + 17 columns: the row is full
            ({4: '>> "bbbbbbbbbbbbbbbb', 5: ""}, (0, 5)),
            "BSpace", ({4: '>> "bbbbbbbbbbbbbbb'}, (19, 4)),
            "b", ({}, (0, 5)),
            '"', ({5: '"'}, (1, 5)),
        ])

    def test_escape_in_the_middle_reports_below_the_input(self):
        self.check([
            '"abcdefghijklmnopqrstuvwxyz', "Home", "\x1b",
            ({4: '>> "abcdefghijklmnop', 5: "qrstuvwxyz", 6: "(escape)", 7: ">> "}, (3, 7)),
        ])


class Resize(unittest.TestCase):
    def test_resize_reaches_the_console_size(self):
        t = Tmux(20, 12)
        self.addCleanup(t.close)
        t.wait_cursor(3, 4)
        t.type("1")
        t.wait_cursor(4, 4)
        t.resize(30, 10)
        t.keys("BSpace")
        t.type("system/console/size")
        t.keys("Enter")
        t.wait_text("== 30x10")


if __name__ == "__main__":
    unittest.main()
