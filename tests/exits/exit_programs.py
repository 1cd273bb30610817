#!/usr/bin/env python3
"""Seeded generator of exit-placement programs, and their runner.

Each program is a list of cases. A case places one exit (break, continue, return, exit, throw or
an error) inside the block arguments of natives and mezzanines nested one to three deep, inside
the construct the exit must reach (a loop, a function, catch or try), itself placed in a loop, a
function or at the top. Code after the exit prints a FAIL line; where the exit lands the case
prints its number and the value it arrived with, which must be the expected one. Every program
ends by printing "done", which shows the stack is still usable.

Usage: exit_programs.py ZEL [--seeds N] [--first S] [--cases N] [--timeout SECONDS] [--keep DIR]
Exits with 0 when every program printed exactly the expected lines and ended with status 0.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

# The exits: the code placed in the hole, and what the case reads where it lands.
EXITS = {
    "break": "break/return 7",
    "continue": "continue",
    "return": "return 7",
    "exit": "exit",
    "throw": "throw 7",
    "error": "1 / 0",
}

# The construct each exit must reach, with %s for the wrappers holding the exit, and the value
# the case prints when the exit arrived there.
TARGETS = {
    "break": ("r: loop 1 [%s print {FAIL %d target}]", "7"),
    "continue": ("n: 0 loop 2 [n: n + 1 %s print {FAIL %d target}] r: n", "2"),
    "return": ("f: func [] [%s print {FAIL %d target} 0] r: f", "7"),
    "exit": ("f: func [] [%s print {FAIL %d target} 0] r: type? f", "unset!"),
    "throw": ("r: catch [%s print {FAIL %d target}]", "7"),
    "error": ("e: try [%s print {FAIL %d target}] r: e/id", "zero-divide"),
}

# Natives and mezzanines that take a block, with %s where the block's code goes, and the exits
# they stop themselves (a loop stops break and continue, a function return and exit, catch a
# throw, try and attempt an error), which a wrapper must not stand in the way of.
LOOP = {"break", "continue"}
FUNC = {"return", "exit"}
WRAPPERS = [
    ("do [%s]", set()),
    ("if true [%s]", set()),
    ("unless false [%s]", set()),
    ("either true [%s] [0]", set()),
    ("either false [0] [%s]", set()),
    ("all [true (%s)]", set()),
    ("any [false (%s)]", set()),
    ("case [false [0] true [%s]]", set()),
    ("switch 1 [1 [%s]]", set()),
    ("switch/default 9 [1 [0]] [%s]", set()),
    ("reduce [1 %s 2]", set()),
    ("reduce/into [%s] copy []", set()),
    ("compose [1 (%s)]", set()),
    ("compose/deep [[1 (%s)]]", set()),
    ("print [%s]", set()),
    ("make object! [a: 1 b: (%s)]", set()),
    ("make error! [type: 'user id: 'message arg1: (%s)]", set()),
    ("construct/with [a: 1] make object! [a: (%s)]", set()),
    ("parse [1] [(%s) skip]", set()),
    ("parse {ab} [skip (%s) skip]", set()),
    ("sort/compare [2 1 3] func [a b] [%s true]", FUNC),
    ("apply func [x] [%s] [1]", FUNC),
    ("apply :make [object! [a: (%s)]]", set()),
    ("apply :reduce [[1 %s]]", set()),
    ("do/next [(%s) 2] 'pos", set()),
    ("ff: func [] [%s] ff", FUNC),
    ("o: make object! [a: 0 on-change*: func [w old new] [%s]] o/a: 1", FUNC),
    ("set [p q] reduce [1 (%s)]", set()),
    ("catch [%s]", {"throw"}),
    ("try [%s]", {"error"}),
    ("attempt [%s]", {"error"} | FUNC),
    ("rejoin [{a} (%s)]", FUNC),
    ("repend copy [] [%s]", FUNC),
    ("collect [keep 1 %s]", FUNC),
    ("context [a: (%s)]", FUNC),
    ("loop 1 [%s]", LOOP),
    ("foreach x [1 2] [%s]", LOOP),
    ("repeat i 2 [%s]", LOOP),
    ("while [true] [%s break]", LOOP),
    ("until [%s true]", LOOP),
    ("forever [%s break]", LOOP),
    ("remove-each x [1 2] [%s true]", LOOP),
    ("s: [1 2] forall s [%s]", LOOP),
]

# Where the case itself runs.
PLACES = [
    "%s",
    "foreach z [1] [%s]",
    "g: func [] [%s] g",
    "loop 1 [%s]",
]


def make_case(rng, number):
    kind = rng.choice(sorted(EXITS))
    code = "%s print {FAIL %d after}" % (EXITS[kind], number)
    usable = [w for w, stops in WRAPPERS if kind not in stops]
    for _ in range(rng.randint(1, 3)):
        code = rng.choice(usable) % code
    target, expected = TARGETS[kind]
    body = target % (code, number) + " print [%d mold :r]" % number
    return rng.choice(PLACES) % body, "%d %s" % (number, expected)


def make_program(seed, cases):
    rng = random.Random(seed)
    lines, expected = ["Zel []"], []
    for number in range(1, cases + 1):
        code, out = make_case(rng, number)
        lines.append(code)
        expected.append(out)
    lines.append('print "done"')
    expected.append("done")
    return "\n".join(lines) + "\n", expected


def run(zel, seed, cases, timeout, folder):
    text, expected = make_program(seed, cases)
    path = os.path.join(folder, "exits-%d.zel" % seed)
    with open(path, "w") as f:
        f.write(text)
    try:
        done = subprocess.run([zel, path], capture_output=True, text=True, timeout=timeout,
                              cwd=folder)
    except subprocess.TimeoutExpired:
        return "hung (over %d s)" % timeout, path
    got = done.stdout.splitlines()
    if done.returncode != 0 or got != expected or done.stderr:
        lines = ["status %d" % done.returncode]
        for i, line in enumerate(expected):
            actual = got[i] if i < len(got) else "<missing>"
            if actual != line:
                lines.append("line %d: expected %r, got %r" % (i + 1, line, actual))
                break
        if done.stderr:
            lines.append("stderr: " + done.stderr[-2000:])
        return "\n  ".join(lines), path
    return None, path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("--seeds", type=int, default=12)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--cases", type=int, default=40)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--keep", help="folder that keeps the programs")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="zel-exits-")
    os.makedirs(folder, exist_ok=True)
    failed = 0
    for seed in range(args.first, args.first + args.seeds):
        problem, path = run(os.path.abspath(args.zel), seed, args.cases, args.timeout, folder)
        if problem:
            failed += 1
            print("seed %d (%s): %s" % (seed, path, problem))
    print("%d programs, %d failed" % (args.seeds, failed))
    if not args.keep:
        shutil.rmtree(folder)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
