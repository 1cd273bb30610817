"""Text-UI windows at the console, in tmux at 80x24: a window shown inline under the prompt, closed
by a key or a mouse click; Escape closing two windows; a window closed by its own timer; an
actor's print landing above the window; a dialog over a window; a window shown without waiting
and then another; a resize; a focused field cut off by the console; SIGTERM on a full-screen
window; control characters in a text. Whatever ends the loop, the terminal's modes come back
(tmux's cursor, mouse and alternate-screen flags, and `stty -g`), and the prompt follows."""
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal import ZEL, Tmux, under_shell, until  # noqa: E402

FLAGS = "#{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on}"
RESTORED = "1 0 0 0"
HELLO = 'view layout [text "Hello" button "OK" [unview]]'


class LastingTmux(Tmux):
    """The pane outlives zel, so that its flags stay the terminal's (a dead pane's are
    tmux's own)."""

    def wrapper(self):
        path = super().wrapper()
        with open(path, "a") as f:
            f.write("exec sleep 600\n")
        return path


class ViewWindows(unittest.TestCase):
    def setUp(self):
        self.t = LastingTmux()
        self.addCleanup(self.t.close)
        self.t.wait_cursor(3, 3)
        self.modes_at_prompt = self.stty()

    def stty(self):
        tty = self.t.tmux("display", "-p", "#{pane_tty}").strip()
        return subprocess.run(["stty", "-F", tty, "-g"], stdout=subprocess.PIPE,
                              text=True, check=True).stdout.strip()

    def flags(self):
        return self.t.tmux("display", "-p", FLAGS).strip()

    def enter(self, line):
        self.t.type(line)
        self.t.keys("Enter")

    def row_of(self, text, below=-1):
        """The first row under row `below` showing text, waited for."""
        def row():
            return next((i for i, r in enumerate(self.t.rows()) if i > below and text in r),
                        None)
        return until(row, "%r on screen below row %d" % (text, below), self.t.screen)

    def attributes(self, y):
        return self.t.tmux("capture-pane", "-p", "-e", "-S", str(y), "-E", str(y))

    def prompt_after(self, y):
        """The prompt comes back on a row below y, and the terminal is as it was."""
        def prompt_row():
            rows = self.t.rows()
            return next((i for i in range(y + 1, len(rows)) if rows[i] == ">> "), None)
        row = until(prompt_row, "the prompt below row %d" % y, self.t.screen)
        self.t.wait_cursor(3, row)
        until(lambda: self.flags() == RESTORED, "the modes restored", self.flags)
        self.assertEqual(self.stty(), self.modes_at_prompt)
        return row

    def quit_and_check_modes(self):
        self.enter("q")
        self.assertEqual(self.t.status(), 0)
        before, after = self.t.modes()
        self.assertEqual(before, after)

    def hello_window(self):
        y = self.row_of(" Hello")
        self.assertEqual(self.t.row(y - 1).rstrip(), "")
        self.assertEqual(self.t.row(y).rstrip(), " Hello      OK")
        self.assertIn("\x1b[7mOK", self.attributes(y))
        return y

    def test_hello_window_closed_by_enter(self):
        self.enter(HELLO)
        y = self.hello_window()
        self.assertEqual(y - 1, 4)  # the empty row right under the command
        self.t.keys("Enter")
        self.prompt_after(y)
        self.quit_and_check_modes()

    def test_hello_window_closed_by_a_click(self):
        self.enter("system/view/platform/mouse-event?: true " + HELLO)
        y = self.hello_window()
        until(lambda: self.flags() == "0 1 1 0", "mouse reporting on", self.flags)
        x = self.t.row(y).index("OK") + 1
        self.t.bytes(b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (x, y + 1, x, y + 1))
        self.prompt_after(y)
        self.quit_and_check_modes()

    def test_the_cursor_shows_only_at_a_fields_caret(self):
        def cursor():
            return self.t.tmux("display", "-p", "#{cursor_flag} #{cursor_x},#{cursor_y}").strip()
        self.enter('view layout [field "abc" button "OK" [unview]]')
        y = self.row_of(" abc")
        until(lambda: cursor() == "1 4,%d" % y, "the cursor after abc", cursor)
        self.t.keys("Tab")
        until(lambda: cursor().startswith("0 "), "the cursor hidden on the button", cursor)
        self.t.keys("BTab", "Left")
        until(lambda: cursor() == "1 3,%d" % y, "the cursor before c", cursor)
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.prompt_after(y)

    def test_a_focused_field_cut_off_by_the_console(self):
        # The window is taller than the console; its field's caret is on a row not shown, so
        # the cursor hides, and the next repaint still lands on the right rows.
        self.enter('view layout [at 1x30 field "deep" at 1x1 text "top" at 1x5 button "Q" [unview]]')
        y = self.row_of(" top")
        until(lambda: self.flags()[0] == "0", "the cursor hidden", self.flags)
        self.t.keys("Tab")
        until(lambda: "\x1b[7mQ" in self.attributes(y + 4), "Q focused on its row", self.t.screen)
        self.assertEqual(self.t.row(y).rstrip(), " top")
        self.assertEqual(self.t.row(y - 1).rstrip(), "")
        self.t.keys("Enter")
        self.prompt_after(y + 4)

    def test_a_field_keeps_to_its_width_after_an_actor_sets_its_text(self):
        self.enter('view layout [f: field "abc" 8x1 button "Set" [f/text: copy "0123456"] '
                   'button "Q" [print ["text" mold f/text] unview]]')
        y = self.row_of(" abc")
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.row_of(" 0123456 ")
        self.t.keys("BTab")
        self.t.type("XYZ")  # one more character fits, after the caret's 012
        self.row_of(" 012X3456 ")
        self.t.keys("Tab")
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.assertEqual(self.t.row(self.row_of('text "')).rstrip(), 'text "012X3456"')
        self.prompt_after(y)

    def test_escape_closes_two_windows(self):
        self.enter('view/no-wait layout [text "One"] view layout [text "Two"]')
        y = self.row_of(" Two")
        self.t.keys("Escape")
        self.prompt_after(y)
        self.enter("length? system/view/screens/1/pane")
        self.row_of("== 0")

    def test_a_rate_window_closes_itself(self):
        self.enter('n: 0 view layout [text "tick" rate 20 on-time [n: n + 1 if n = 3 [unview]]]')
        y = self.row_of(" tick")
        self.prompt_after(y)
        self.enter("n")
        self.row_of("== 3")

    def test_a_print_lands_above_the_window(self):
        self.enter('view layout [button "P" [print "printed"] button "Q" [unview]]')
        self.row_of(" P ")
        self.t.keys("Enter")
        printed = self.row_of("printed", 3)  # below the command, which shows it too
        self.assertEqual(self.t.row(printed).rstrip(), "printed")
        window = self.row_of(" P ", printed)
        self.assertEqual([r.rstrip() for r in self.t.rows()].count("printed"), 1)
        self.assertEqual(sum(" P " in r for r in self.t.rows()), 1)
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.prompt_after(window)

    def test_a_dialog_over_a_window(self):
        self.enter('view layout [button "Ask" [view/flags layout [text "Sure?" button "Yes" '
                   '[unview]] [modal] print "back"] button "Quit" [unview]]')
        self.row_of(" Ask   Quit")
        self.t.keys("Enter")
        self.row_of(" Sure?      Yes")
        self.t.keys("Tab")  # from the text to the button
        self.t.keys("Enter")
        y = self.row_of(" Ask   Quit", self.row_of("back"))
        self.assertNotIn("Sure?", "".join(self.t.rows()[5:]))
        self.t.keys("Tab")
        self.t.keys("Enter")
        self.prompt_after(y)
        self.quit_and_check_modes()

    def test_wait_in_an_actor_runs_a_frame_each_time(self):
        # A timer of 1 ms fires once per frame: five waits, five frames.
        self.enter('n: 0 view layout [text "w" rate 1000 on-time [n: n + 1] '
                   'button "Go" [n: 0 loop 5 [wait 0.01] print ["ticks" n] unview]]')
        self.row_of(" Go")
        self.t.keys("Enter")
        y = self.row_of("ticks 5")
        self.prompt_after(y)

    def test_no_wait_then_view(self):
        self.enter('w: view/no-wait layout [text "First"] view layout [button "Second" [unview]]')
        y = self.row_of(" Second")
        self.t.keys("Enter")
        self.prompt_after(y)
        self.enter("w/state")
        self.row_of("== none")

    def test_resize_redraws_the_window(self):
        # Narrower than the window, it is drawn cut at the console's width; wide again, whole.
        self.enter(HELLO)
        self.hello_window()
        self.t.resize(12, 20)
        def cut():
            rows = [r.rstrip() for r in self.t.rows()]
            return " Hello" in rows and "OK" not in "".join(rows[rows.index(" Hello"):])
        until(cut, "the window cut at 12 columns", self.t.screen)
        self.t.resize(80, 24)
        y = self.row_of(" Hello      OK")
        self.t.keys("Enter")
        self.prompt_after(y)
        self.assertEqual(sum(" Hello" in r for r in self.t.rows()), 1)
        self.quit_and_check_modes()

    def test_sigterm_on_a_full_screen_window(self):
        self.enter('system/view/platform/mouse-event?: true '
                   'view/flags layout [text "Full"] [fullscreen]')
        self.row_of(" Full")
        until(lambda: self.flags() == "0 1 1 1", "full screen with the mouse", self.flags)
        os.kill(self.t.zel_pid(self.t.shell_pid()), signal.SIGTERM)
        self.assertNotEqual(self.t.status(), 0)
        self.assertEqual(self.flags(), RESTORED)
        before, after = self.t.modes()
        self.assertEqual(before, after)

    def test_escape_and_bell_in_a_text(self):
        self.enter('view layout [text "a^[b^Gc" button "OK" [unview]]')
        y = self.row_of("a\ufffdb\ufffdc")
        self.assertEqual(self.t.row(y).rstrip(), " a\ufffdb\ufffdc      OK")
        self.t.keys("Enter")
        self.prompt_after(y)


class StopAndContinue(unittest.TestCase):
    """zel under an interactive shell: stopped with its window shown, then brought back."""

    def test_stop_and_continue_draw_the_window_again(self):
        t = under_shell(self, "'%s'" % ZEL)
        t.wait_text(">> ")
        t.type(HELLO)
        t.keys("Enter")
        t.wait_text(" Hello      OK")
        os.kill(t.zel_pid(t.shell_pid()), signal.SIGTSTP)
        until(lambda: "$ " in t.rows(), "the shell's prompt", t.screen)
        stopped = next(i for i, r in enumerate(t.rows()) if r == "$ ")
        t.type("fg")
        t.keys("Enter")
        until(lambda: any(r.startswith(" Hello      OK") for r in t.rows()[stopped + 1:]),
              "the window drawn again below the shell's lines", t.screen)
        t.keys("Enter")
        until(lambda: ">> " in t.rows()[stopped + 1:], "the prompt", t.screen)


if __name__ == "__main__":
    unittest.main()
