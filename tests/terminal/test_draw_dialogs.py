"""Draw blocks, rich text and the file dialogs at the console, in tmux at 80x24: a base face's box
in box-drawing characters at its place; a rich-text face's bold and coloured cells; a malformed
draw block reported once while its window goes on; the file dialog listing a folder's
sub-folders and files (control characters shown as U+FFFD) under the caller's title, Cancel,
and a typed name opened; the folder dialog walking into a sub-folder. After each, the prompt
follows and the terminal's modes are as they were."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_view_windows as windows  # noqa: E402
from terminal import Tmux, until  # noqa: E402

ODD_NAME = "o\x07d\x1b]d"  # BEL, and an ESC not followed by "["


class DrawAndDialogs(unittest.TestCase):
    stty = windows.ViewWindows.stty
    def setUp(self):
        self.t = Tmux()
        self.addCleanup(self.t.close)
        folder = os.path.join(self.t.home, "fx")
        for sub in ("a", "b"):
            os.makedirs(os.path.join(folder, sub))
        for name in ("x.txt", ODD_NAME):
            open(os.path.join(folder, name), "w").close()
        self.t.wait_cursor(3, 3)
        self.modes_at_prompt = self.stty()

    def enter(self, line):
        self.t.type(line)
        self.t.keys("Enter")

    def row_of(self, text):
        self.t.wait_text(text)
        return next(i for i, r in enumerate(self.t.rows()) if text in r)

    def back_at_prompt(self):
        """The prompt follows the window, and the terminal's modes are as they were."""
        def last_row():
            rows = [r for r in self.t.rows() if r]
            return rows[-1] if rows else ""
        until(lambda: last_row() == ">> ", "the prompt", self.t.screen)
        until(lambda: self.t.tmux("display", "-p", windows.FLAGS).strip() == windows.RESTORED,
              "the modes restored", self.t.screen)
        self.assertEqual(self.stty(), self.modes_at_prompt)

    def answered(self, value):
        self.row_of("== " + value)
        self.back_at_prompt()

    def test_a_box_drawn_on_a_base(self):
        self.enter('view layout [base 10x4 draw [box 0x0 4x2] button "OK" [unview]]')
        y = self.row_of("\u250c")
        rows = self.t.rows()
        self.assertEqual(rows[y][:6], " \u250c\u2500\u2500\u2500\u2510")
        self.assertEqual(rows[y + 1][:6], " \u2502   \u2502")
        self.assertEqual(rows[y + 2][:6], " \u2514\u2500\u2500\u2500\u2518")
        self.t.keys("Enter")
        self.back_at_prompt()

    def test_rich_text_from_the_dialect(self):
        self.enter('f: rtd-layout [b "Bold" /b " " blue ["Blue"]] f/size: 12x1 f/offset: 1x1 '
                   'view make face! [type: quote window size: 20x3 pane: reduce [f]]')
        y = self.row_of("Bold Blue")
        cells = self.t.tmux("capture-pane", "-p", "-e", "-S", str(y), "-E", str(y))
        self.assertIn("\x1b[1m", cells[:cells.index("Bold")])
        self.assertIn("\x1b[38;5;21m", cells[cells.index("Bold"):cells.index("Blue")])
        self.assertNotIn("\x1b[1m", cells[cells.index("Bold") + 4:])
        self.t.keys("Escape")
        self.back_at_prompt()

    def test_a_malformed_draw_block_is_reported_once(self):
        self.enter('view layout [base 10x2 draw [box 0x0 2x1 line 1x1] '
                   'button "A" [print "pressed"] button "B"]')
        self.row_of("\u2518")
        self.t.keys("Enter")  # the first button has the focus
        self.row_of("pressed")
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.t.keys("Tab")
        self.t.keys("Escape")
        self.back_at_prompt()
        screen = "\n".join(self.t.rows())
        self.assertEqual(screen.count("DRAW - invalid input at: [1x1]"), 1, self.t.screen())

    def file_dialog(self, call="request-file", title="Please choose a file:"):
        self.enter("change-dir %fx/ probe " + call)
        self.row_of("x.txt")
        self.row_of(" " + title)
        y = self.row_of(" Folders ")
        rows = self.t.rows()
        self.assertIn(" Files ", rows[y])
        listed = [rows[y + 1 + i].split("\u2502")[1].rstrip() for i in range(3)]
        self.assertEqual(listed, ["../", "a/", "b/"])
        files = [rows[y + 1 + i].split("\u2502")[3].rstrip() for i in range(2)]
        self.assertEqual(files, ["o\ufffdd\ufffd]d", "x.txt"])

    def test_the_file_dialog_cancelled(self):
        self.file_dialog('request-file/title "Pick one:"', "Pick one:")
        for _ in range(4):  # folders, files, the name, Open, then Cancel
            self.t.keys("Tab")
        self.t.keys("Enter")
        self.answered("none")

    def test_a_name_typed_in_the_file_dialog(self):
        self.file_dialog()
        self.t.keys("Tab")
        self.t.keys("Tab")
        self.t.type("notes.txt")
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.answered("%" + os.path.join(self.t.home, "fx", "notes.txt"))

    def test_the_folder_dialog_walks_into_a_folder(self):
        self.enter("change-dir %fx/ probe request-dir")
        self.row_of(" Folders ")
        self.t.keys("Down")
        self.t.keys("Enter")
        self.row_of(os.path.join(self.t.home, "fx", "a") + "/")
        self.t.keys("Tab")
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.answered("%" + os.path.join(self.t.home, "fx", "a") + "/")


if __name__ == "__main__":
    unittest.main()
