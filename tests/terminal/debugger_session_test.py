"""A debugger session at the console on a real terminal: zel runs in tmux on a private socket,
keys are typed with send-keys and the screen (with its scrollback) is polled until what a step
must show appears or a deadline passes.

Usage: debugger_session_test.py ZEL_BINARY
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 10.0  # seconds for one awaited screen


class Session:
    def __init__(self, zel):
        self.home = tempfile.mkdtemp(prefix="zel-debugger-")
        self.socket = "zel-debugger-%d" % os.getpid()
        self.mark = 0  # screen lines already checked by earlier steps
        command = "env HOME=%s APPDATA=%s %s" % (self.home, self.home, zel)
        self.tmux("new-session", "-d", "-x", "100", "-y", "50", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.home, ignore_errors=True)

    def lines(self):
        text = self.tmux("capture-pane", "-p", "-J", "-S", "-")
        return text.rstrip("\n").split("\n")

    def type(self, text):
        if text:
            self.tmux("send-keys", "-l", "--", text)
        self.tmux("send-keys", "Enter")

    def wait(self, done, what):
        """Polls the lines after the mark until done(lines) holds; answers those lines."""
        end = time.monotonic() + DEADLINE
        while True:
            fresh = self.lines()[self.mark:]
            if done(fresh):
                return fresh
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for %s; screen after the mark:\n%s"
                                     % (what, "\n".join(fresh)))
            time.sleep(0.05)

    def step(self, text, done, what):
        """Types a line and waits for what it must show; moves the mark past it."""
        self.mark = len(self.lines()) - 1  # the line being typed on
        self.type(text)
        fresh = self.wait(done, what)
        self.mark += len(fresh) - 1
        return fresh


def prompt_last(prompt):
    """A new prompt after the line typed."""
    return lambda lines: len(lines) > 1 and lines[-1] == prompt


def shows(pattern, prompt="debug> "):
    return lambda lines: (len(lines) > 1 and lines[-1] == prompt and
                          any(re.search(pattern, line) for line in lines))


def check(condition, message, lines):
    if not condition:
        raise AssertionError(message + "\n" + "\n".join(lines))


def main():
    zel = sys.argv[1]
    s = Session(zel)
    try:
        s.wait(prompt_last(">> "), "the console prompt")
        s.step("f: func [x][x + 1]", prompt_last(">> "), "the definition")

        # Each step shown stops at the prompt; the call shows the function and its type.
        out = s.step("debug [f 1]", shows(r"^-----> EVAL f$"), "the first step")
        check("Input: f 1" in out, "the first step shows its input", out)
        steps = []
        while not any(line.startswith("-----> CALL f (function!)") for line in steps):
            out = s.step("", shows(r"^----->"), "the next step")
            steps += out
            check(len(steps) < 200, "no CALL f step", steps)
        check(sum(line.startswith("----->") for line in out) == 1,
              "one step a prompt", out)

        # Watches: `w x` shows x at each step, `-w x` stops it.
        out = s.step("w x", prompt_last("debug> "), "watch")
        out = s.step("", shows(r"^-----> EVAL x$"), "the step into f")
        check("Watch: x: 1" in out, "x is watched inside f", out)
        s.step("-w x", prompt_last("debug> "), "unwatch")
        out = s.step("", shows(r"^----->"), "a step without the watch")
        check(not any(line.startswith("Watch:") for line in out), "x is no longer watched", out)

        # -s hides the expression stack, +s shows it again.
        s.step("-s", prompt_last("debug> "), "stack off")
        out = s.step("", shows(r"^----->"), "a step without the stack")
        check(not any(line.startswith("Stack:") or line == "-empty stack-" for line in out),
              "no stack after -s", out)
        s.step("+s", prompt_last("debug> "), "stack on")
        out = s.step("", shows(r"^----->"), "a step with the stack")
        check(any(line.startswith("Stack:") for line in out), "the stack after +s", out)

        # help lists the 16 commands; an unknown command says so; a failing command prints
        # its error and the prompt comes back.
        out = s.step("help", prompt_last("debug> "), "the help")
        usage = [line for line in out if line.startswith("\t`") or line.startswith("        `")]
        check(len(usage) == 16, "16 usage lines", out)
        out = s.step("zz", prompt_last("debug> "), "an unknown command")
        check("Unknown command!" in out, "zz is unknown", out)
        out = s.step(":no/such/path", prompt_last("debug> "), "a failing command")
        check(any(line.startswith("*** Script Error") for line in out), "its error", out)

        # q halts; the history keeps the debug line and none of the debugger's commands.
        out = s.step("q", prompt_last(">> "), "the halt")
        check("(halted)" in out, "q halts", out)
        out = s.step("mold system/console/history", prompt_last(">> "), "the history")
        history = " ".join(out)
        check('"debug [f 1]"' in history, "debug [f 1] is in the history", out)
        for command in ('"w x"', '"help"', '"zz"', '"q"', '"-s"'):
            check(command not in history, "no debug> line in the history: " + command, out)
        out = s.step("system/tools/options/debug/active?", prompt_last(">> "), "active?")
        check("== false" in out, "the debugger is off after q", out)

        # /later stays silent until @stop.
        out = s.step("debug/later [1 @stop 2]", shows(r"^-----> EVAL @stop$"), "@stop")
        check(not any(re.search(r"^-----> (EVAL|PUSH) 1$", line) for line in out),
              "nothing shown before @stop", out)
        s.step("c", prompt_last(">> "), "continue")

        # An error is shown at its step, then reaches the console.
        out = s.step("debug [1 / 0]", shows(r"^----->"), "the first step")
        while not any(line.startswith("-----> ERROR make error!") for line in out):
            out = s.step("", shows(r"^----->"), "the steps up to the error")
        out = s.step("", prompt_last(">> "), "the error at the console")
        check(any(line.startswith("*** Math Error: attempt to divide by zero") for line in out),
              "the error reaches the console", out)
    finally:
        s.close()
    print("debugger session: ok")


if __name__ == "__main__":
    main()
